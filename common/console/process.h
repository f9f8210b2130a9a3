// Starting a child and waiting for it, with the terminal handed over: the
// caller's output is flushed first and the break key is the child's.
#pragma once
#include <string>
#include <vector>

namespace process {

// Runs `program` with `args` (argv[1..]) in the host directory `cwd` (empty:
// the current one), waits and gives its exit status; -1 when it could not
// be started.
int run(const std::string& program, const std::vector<std::string>& args,
        const std::string& cwd = {});

// The child that run() is waiting for, 0 when there is none. Read by the
// console's signal handlers (it is a plain variable), which end that child
// before their own program ends, so that no program outlives its parent.
int running_child();

}  // namespace process
