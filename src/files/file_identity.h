// Which file a name leads to, as the operating system tells it.
#pragma once

namespace tleconv {

// Two names lead to the same file when these match (a POSIX device and inode;
// a Windows volume serial number and file index).
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace tleconv
