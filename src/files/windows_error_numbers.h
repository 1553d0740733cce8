// The program's error numbers for the Windows error codes (GetLastError) of
// file requests. Codes 1 to 18 are the DOS file-request codes; 19 to 31 are
// the DOS critical-error codes 0 to 12 (code minus 19), so a write-protected
// medium gives 70 and a drive that is not ready 71. The others are sorted as
// the POSIX table sorts their like: a sharing or lock violation (a tracker
// holding AMSAT.ITK open) is access denied, a full disk is 61, a name the
// file system cannot hold is a path not found. Plain numbers, so the table
// builds and is tested on every platform.
#pragma once

namespace tleconv {

int errorNumberForWindowsError(unsigned long error);

}  // namespace tleconv
