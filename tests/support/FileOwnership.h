#pragma once
// What tests of owned temporary files need: whether some process holds a
// lock on a file, and a process that cannot see this one run.
#include <functional>
#include <optional>
#include <string>

// True when another open descriptor holds a lock on the file, so that an
// exclusive lock cannot be had.
bool HeldLocked(const std::string& path);

// Runs `work` in a child process of a PID namespace of its own, where no
// process outside it can be seen (as in a container or sandbox that shares
// the temporary folder), this one included, and returns its exit code (0 to
// 255). Empty, with the reason in `why`, when this machine lets no such
// namespace be made.
std::optional<int> RunInNewPidNamespace(const std::function<int()>& work, std::string& why);
