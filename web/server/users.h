// The session users: one uid for each running session, never one that still
// runs a process (another server's session, or one that outlived its end).
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace web {

class Users {
 public:
  // `count` slots from `first_uid`; a server that is not root runs every
  // session as its own user.
  Users(uid_t first_uid, int count);
  // A free slot, or -1 when every one is taken or busy.
  int take();
  void give_back(int slot);
  uid_t uid_of(int slot) const;

  // Whether the user runs a process that is not a zombie.
  static bool busy(uid_t uid);
  // Whether a /proc/PID/stat line is a zombie's: "pid (name) Z ...", where
  // the name may hold ") ".
  static bool is_zombie(const std::string& stat_line);

 private:
  uid_t first_uid_;
  std::vector<bool> used_;
};

}  // namespace web
