// How one visitor's pack runs: on a private drive, as a user of its own,
// inside a sandbox that shows it only that drive, the pack's programs and
// the system's libraries. The server makes the drive, starts the first
// program on a pseudo-terminal and ends every process of the session.
#pragma once
#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace web {

struct Limits {
  int max_sessions = 8;
  int idle_seconds = 600;
  rlim_t processes = 64;                    // RLIMIT_NPROC, per session user
  rlim_t memory_bytes = 1024ull << 20;      // RLIMIT_AS of each process
  rlim_t cpu_seconds = 1800;                // RLIMIT_CPU of each process
  rlim_t file_bytes = 64ull << 20;          // RLIMIT_FSIZE: largest file written
  uint64_t drive_bytes = 256ull << 20;      // what the drive may hold in all
  uint64_t drive_files = 20000;             // files and directories the drive may hold
  int lifetime_seconds = 3600;              // the longest a session lasts
  int per_client = 2;                       // sessions at once from one client address
  int connections = 1000;                   // connections at once, in all
  int client_connections = 32;              // connections at once from one address
};

struct SandboxConfig {
  std::string pack_dir;      // the installed pack, copied for each visitor
  std::string interpreter;   // doscmd, copied beside the drive
  std::vector<std::string> tools;  // more of the pack's programs on its PATH (termcheck)
  std::string packs_dir;     // art packs (ZIPs) a visitor may open in packview, read-only
  std::string packview;      // the viewer, copied beside the interpreter when packs_dir is set
  std::string screen = "text";     // PACK_SCREEN of the sessions: text keeps the page's text readable
  std::string drives;        // where the sessions' drives are made (the server's own)
  bool mount_drives = true;  // each drive a tmpfs of its own; false: plain directories
  uid_t first_uid = 61000;   // session users, when the server runs as root
  bool use_bwrap = true;     // false where bubblewrap cannot run (loopback only)
  Limits limits;
};

// One running pack: its private directory, its drive and its first program.
struct SessionProcess {
  std::string root;          // private directory, mode 0700 (a tmpfs when mounted)
  std::string drive;         // root/c: drive C:, holding DRAVPACK
  std::string audio_socket;  // root/run/audio: where the sound sink connects
  uid_t uid = 0;
  gid_t gid = 0;
  pid_t pid = -1;            // the sandbox (or the interpreter without one)
  int pty = -1;              // master side of the session's terminal
  bool mounted = false;      // root is a file system of its own
  std::string viewed_pack;   // a ZIP of packs_dir (its plain name): packview on it instead of the pack
};

// The ZIPs of `packs_dir` a visitor may pick: plain names of regular files
// ending in .zip (any case), sorted.
std::vector<std::string> list_packs(const std::string& packs_dir);

// Makes the drives' directory (or checks the one there: a directory of
// this user, no link, written by no one else), holds it against a second
// server with a lock kept in `lock_fd`, and removes every drive an earlier
// server left there, mounted or not (`removed` counts them). Says in
// `mount_note` when drives cannot be file systems of their own here.
bool open_drives(SandboxConfig* config, int* lock_fd, int* removed, std::string* mount_note,
                 std::string* error);

// Whether the uids [first, first + count) keep clear of the ranges systemd
// gives out (homed, dynamic users, nobody, containers); `why` names the one
// reached.
bool uids_clear_of_systemd(uid_t first, int count, std::string* why);

// Makes the private directory for the session user `uid`: a tmpfs with the
// drive's size and file caps (the kernel keeps them), holding the drive,
// the programs' folder and the sound socket's. The pack is copied in by
// the session's own first process, not here. Gives false and an
// explanation when it cannot.
bool make_drive(const SandboxConfig& config, uid_t uid, SessionProcess* session,
                std::string* error);

// Starts `doscmd /C dravpack` in C:\DRAVPACK on a new pseudo-terminal of
// 80x25 cells, as the session user, in the sandbox, with the limits. The
// new process first copies the pack onto the drive (so that the server's
// thread does not), and says on the terminal when it cannot.
bool start_pack(const SandboxConfig& config, SessionProcess* session, std::string* error);

// Ends every process of the session user and removes the private
// directory (unmounting it: no walk of the drive).
void end_session(SessionProcess* session);

// Whether bubblewrap can make a sandbox here as `uid` (user namespaces).
bool bwrap_works(uid_t uid, std::string* why);

// Bytes and inodes the drive's file system holds now, from its own figures.
struct DriveUse {
  uint64_t bytes = 0;
  uint64_t files = 0;
};
DriveUse drive_use(const SessionProcess& session);

// The arguments given to bwrap for a session (for tests and the log).
std::vector<std::string> bwrap_arguments(const SandboxConfig& config,
                                         const SessionProcess& session);

}  // namespace web
