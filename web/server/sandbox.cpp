// The visitor's pack: a private copy of the installed pack on a drive of its
// own, run as a user of its own under bubblewrap, with limits.
#include "sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace web {
namespace {

constexpr const char* kBwrap = "/usr/bin/bwrap";

bool chown_tree(const std::string& top, uid_t uid, gid_t gid, std::string* error) {
  if (geteuid() != 0) return true;  // the session runs as the server's user
  std::error_code ec;
  if (lchown(top.c_str(), uid, gid) != 0) {
    *error = "cannot give " + top + " to the session user: " + std::strerror(errno);
    return false;
  }
  for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (lchown(it->path().c_str(), uid, gid) != 0) {
      *error = "cannot give " + it->path().string() + " to the session user: " + std::strerror(errno);
      return false;
    }
  }
  if (ec) {
    *error = "cannot walk " + top + ": " + ec.message();
    return false;
  }
  return true;
}

// Only plain files and directories of the pack are copied: a link in the
// pack directory must not give the visitor a way out of the drive.
bool copy_pack(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::create_directory(to, ec);
  if (ec) {
    *error = "cannot make " + to.string() + ": " + ec.message();
    return false;
  }
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    const fs::path target = to / entry.path().filename();
    auto status = entry.symlink_status(ec);
    if (ec) break;
    if (fs::is_directory(status)) {
      if (!copy_pack(entry.path(), target, error)) return false;
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
      if (ec) break;
      fs::permissions(target, status.permissions(), ec);
      if (ec) break;
    }
  }
  if (ec) {
    *error = "cannot copy the pack from " + from.string() + ": " + ec.message();
    return false;
  }
  return true;
}

void set_limit(int resource, rlim_t value) {
  struct rlimit limit = {value, value};
  setrlimit(resource, &limit);
}

[[noreturn]] void child_fail(const char* what) {
  // The message lands on the session's terminal, where the visitor sees it.
  dprintf(STDERR_FILENO, "pack-web: %s: %s\r\n", what, std::strerror(errno));
  _exit(127);
}

}  // namespace

bool make_drive(const SandboxConfig& config, uid_t uid, SessionProcess* session,
                std::string* error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/pack-web-XXXXXX";
  if (!mkdtemp(templ.data())) {
    *error = "cannot make a private directory in " + templ + ": " + std::strerror(errno);
    return false;
  }
  session->root = templ;
  session->drive = templ + "/c";
  session->audio_socket = templ + "/run/audio";
  session->uid = uid;
  session->gid = static_cast<gid_t>(uid);
  std::error_code ec;
  fs::create_directory(session->drive, ec);
  if (!ec) fs::create_directory(templ + "/run", ec);
  if (!ec) fs::create_directory(templ + "/bin", ec);
  if (ec) {
    *error = "cannot make the drive: " + ec.message();
    return false;
  }
  if (!copy_pack(config.pack_dir, session->drive + "/DRAVPACK", error)) return false;
  fs::copy_file(config.interpreter, templ + "/bin/doscmd", ec);
  if (ec) {
    *error = "cannot copy the interpreter " + config.interpreter + ": " + ec.message();
    return false;
  }
  chmod((templ + "/bin/doscmd").c_str(), 0755);
  std::vector<std::string> tools = config.tools;
  if (!session->viewed_pack.empty()) {
    // The viewer, and the place in the drive where the pack shows,
    // read-only: the sandbox binds the server's file over it; without
    // the sandbox (loopback only) a copy no one may write stands there.
    tools.push_back(config.packview);
    fs::create_directory(session->drive + "/PACKS", ec);
    const std::string shown = session->drive + "/PACKS/" + session->viewed_pack;
    if (!ec && config.use_bwrap) std::ofstream(shown).close();
    else if (!ec) fs::copy_file(config.packs_dir + "/" + session->viewed_pack, shown, ec);
    if (ec) {
      *error = "cannot offer the pack " + session->viewed_pack + ": " + ec.message();
      return false;
    }
  }
  for (const auto& tool : tools) {
    const std::string to = templ + "/bin/" + fs::path(tool).filename().string();
    fs::copy_file(tool, to, ec);
    if (ec) {
      *error = "cannot copy " + tool + ": " + ec.message();
      return false;
    }
    chmod(to.c_str(), 0755);
  }
  if (!chown_tree(templ, session->uid, session->gid, error)) return false;
  if (!session->viewed_pack.empty()) chmod((session->drive + "/PACKS/" + session->viewed_pack).c_str(), 0444);
  chmod(templ.c_str(), 0700);
  return true;
}

std::vector<std::string> list_packs(const std::string& packs_dir) {
  std::vector<std::string> out;
  if (packs_dir.empty()) return out;
  std::error_code ec;
  for (fs::directory_iterator it(packs_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::error_code type_ec;
    // Only plain files of the folder itself: no links, nothing below.
    if (ext == ".zip" && name.size() <= 64 && name.find_first_of("\\ \"'") == std::string::npos &&
        it->symlink_status(type_ec).type() == fs::file_type::regular)
      out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

namespace {

// The first command line: the front end, or packview on the pack picked.
std::string first_command(const SessionProcess& session) {
  return session.viewed_pack.empty() ? "dravpack" : "packview C:\\PACKS\\" + session.viewed_pack;
}

}  // namespace

std::vector<std::string> bwrap_arguments(const SandboxConfig& config,
                                         const SessionProcess& session) {
  std::vector<std::string> a = {
      kBwrap, "--unshare-all", "--unshare-user", "--disable-userns", "--die-with-parent",
      "--cap-drop", "ALL",
      // The system's programs and libraries, read-only; nothing else of the host.
      "--ro-bind", "/usr", "/usr", "--symlink", "usr/bin", "/bin", "--symlink", "usr/sbin", "/sbin",
      "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64",
      "--ro-bind", "/etc/ld.so.cache", "/etc/ld.so.cache",
      "--ro-bind", session.root + "/bin", "/pack",
      "--bind", session.drive, "/c",
      "--bind", session.root + "/run", "/run/pack",
      "--tmpfs", "/tmp", "--proc", "/proc", "--dev", "/dev",
      "--chdir", "/c/DRAVPACK",
      "--clearenv",
      "--setenv", "TERM", "xterm-256color", "--setenv", "COLORTERM", "truecolor",
      "--setenv", "LANG", "C.UTF-8", "--setenv", "HOME", "/c",
      "--setenv", "DOS_DRIVE_C", "/c", "--setenv", "COMSPEC", "/pack/doscmd",
      "--setenv", "PATH", "/pack",
      "--setenv", "PACK_AUDIO", "stream:/run/pack/audio",
      "--setenv", "PACK_SCREEN", config.screen,
  };
  if (!session.viewed_pack.empty()) {
    const std::vector<std::string> pack = {"--ro-bind", config.packs_dir + "/" + session.viewed_pack,
                                           "/c/PACKS/" + session.viewed_pack};
    a.insert(a.end(), pack.begin(), pack.end());  // after the drive's bind, over it
  }
  for (const char* s : {"--", "/pack/doscmd", "/C"}) a.push_back(s);
  a.push_back(first_command(session));
  return a;
}

bool start_pack(const SandboxConfig& config, SessionProcess* session, std::string* error) {
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::string dir;
  if (config.use_bwrap) {
    args = bwrap_arguments(config, *session);
    dir = session->root;
  } else {
    // Loopback only: the same program and drive, without the sandbox.
    args = {session->root + "/bin/doscmd", "/C", first_command(*session)};
    dir = session->drive + "/DRAVPACK";
    env = {"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8",
           "HOME=" + session->drive, "DOS_DRIVE_C=" + session->drive,
           "COMSPEC=" + session->root + "/bin/doscmd", "PATH=" + session->root + "/bin",
           "PACK_AUDIO=stream:" + session->audio_socket, "PACK_SCREEN=" + config.screen};
  }
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    *error = std::string("cannot start a terminal: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    closefrom(3);
    const Limits& l = config.limits;
    set_limit(RLIMIT_AS, l.memory_bytes);
    set_limit(RLIMIT_CPU, l.cpu_seconds);
    set_limit(RLIMIT_FSIZE, l.file_bytes);
    set_limit(RLIMIT_CORE, 0);
    if (geteuid() == 0) {
      if (setgroups(0, nullptr) != 0) child_fail("setgroups");
      if (setgid(session->gid) != 0) child_fail("setgid");
      if (setuid(session->uid) != 0) child_fail("setuid");
    }
    // After the change of user: the count is that user's processes.
    set_limit(RLIMIT_NPROC, l.processes);
    if (chdir(dir.c_str()) != 0) child_fail("chdir");
    if (config.use_bwrap) {
      char* clean[] = {nullptr};
      environ = clean;
      execv(argv[0], argv.data());
    } else {
      execve(argv[0], argv.data(), envp.data());
    }
    child_fail(argv[0]);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  session->pid = pid;
  session->pty = master;
  return true;
}

void end_session(SessionProcess* session) {
  if (session->pid > 0) {
    kill(-session->pid, SIGKILL);
    kill(session->pid, SIGKILL);
    // Whatever else runs as the session's own user goes too.
    if (geteuid() == 0 && session->uid != 0) {
      pid_t killer = fork();
      if (killer == 0) {
        if (setuid(session->uid) == 0) kill(-1, SIGKILL);
        _exit(0);
      }
      if (killer > 0) waitpid(killer, nullptr, 0);
    }
    while (waitpid(session->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    session->pid = -1;
  }
  if (session->pty >= 0) {
    close(session->pty);
    session->pty = -1;
  }
  if (!session->root.empty()) {
    std::error_code ec;
    fs::remove_all(session->root, ec);
    session->root.clear();
  }
}

bool bwrap_works(uid_t uid, std::string* why) {
  if (access(kBwrap, X_OK) != 0) {
    *why = "bubblewrap (/usr/bin/bwrap) is not installed";
    return false;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    if (geteuid() == 0 && uid != 0) {
      if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 || setuid(uid) != 0) _exit(126);
    }
    execl(kBwrap, kBwrap, "--unshare-all", "--die-with-parent", "--ro-bind", "/usr", "/usr",
          "--symlink", "usr/lib", "/lib", "--symlink", "usr/lib64", "/lib64", "--symlink", "usr/bin",
          "/bin", "--proc", "/proc", "--dev", "/dev", "/usr/bin/true", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = "bubblewrap cannot make a sandbox here (are user namespaces turned off?)";
    return false;
  }
  return true;
}

uint64_t drive_size(const std::string& drive) {
  uint64_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(drive, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    struct stat st;
    if (lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      total += static_cast<uint64_t>(st.st_blocks) * 512;
    }
  }
  return total;
}

}  // namespace web
