#include "files/long_path.h"

namespace tleconv {

std::wstring longPathForm(std::wstring_view fullPath) {
  std::wstring path(fullPath);
  if (path.size() < kWindowsMaxPath) return path;
  // \\?\C:\..., \\.\COM1 and \??\... already say exactly what they name.
  if (path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\") || path.starts_with(L"\\??\\")) return path;
  if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);  // \\server\share\...
  return L"\\\\?\\" + path;
}

}  // namespace tleconv
