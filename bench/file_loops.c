/* The peers of doscmd's file commands: the least a program can do for the
 * same job, as plain loops of system calls over the names read once from
 * the directory.
 *   file_loops rename DIR FROM_EXT TO_EXT   every NAME.FROM_EXT to NAME.TO_EXT
 *   file_loops copy DIR EXT DEST            every NAME.EXT to DEST/NAME.EXT (read/write)
 *   file_loops unlink DIR EXT               every NAME.EXT removed */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int has_ext(const char *name, const char *ext) {
  const char *dot = strrchr(name, '.');
  return dot && strcmp(dot + 1, ext) == 0;
}

int main(int argc, char **argv) {
  if (argc < 4) { fprintf(stderr, "usage: see file_loops.c\n"); return 2; }
  const char *op = argv[1], *dir = argv[2], *ext = argv[3];
  if (chdir(dir) != 0) { perror(dir); return 1; }
  DIR *d = opendir(".");
  if (!d) { perror(dir); return 1; }
  int dest = strcmp(op, "copy") == 0 && argc > 4 ? open(argv[4], O_PATH | O_DIRECTORY) : -1;
  static char buf[65536];
  struct dirent *e;
  while ((e = readdir(d))) {
    if (e->d_type != DT_REG || !has_ext(e->d_name, ext)) continue;
    if (strcmp(op, "rename") == 0 && argc > 4) {
      char to[512];
      size_t base = strlen(e->d_name) - strlen(ext);
      snprintf(to, sizeof to, "%.*s%s", (int)base, e->d_name, argv[4]);
      if (rename(e->d_name, to) != 0) { perror(to); return 1; }
    } else if (strcmp(op, "copy") == 0 && dest >= 0) {
      int in = open(e->d_name, O_RDONLY);
      int out = openat(dest, e->d_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0) { perror(e->d_name); return 1; }
      ssize_t n;
      while ((n = read(in, buf, sizeof buf)) > 0)
        if (write(out, buf, (size_t)n) != n) { perror("write"); return 1; }
      close(in);
      if (close(out) != 0) { perror("close"); return 1; }
    } else if (strcmp(op, "unlink") == 0) {
      if (unlink(e->d_name) != 0) { perror(e->d_name); return 1; }
    } else {
      fprintf(stderr, "file_loops: unknown operation %s\n", op);
      return 2;
    }
  }
  closedir(d);
  return 0;
}
