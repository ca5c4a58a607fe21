// Where an opened file or folder really lies. Under Wine a link is followed
// when it is opened and nothing about the handle marks it; only its final
// path, set against the place it was named at, tells it from a plain entry.
#pragma once

#include <string>

#include <windows.h>

namespace vcl {

// The path of what the handle opened, with every link on the way resolved
// ("\\?\C:\..."); empty when the system cannot tell.
std::string FinalPathName(HANDLE handle);

// True when `opened`, a final path, is the entry `name` of the folder whose
// final path is finalFolder: what was opened lies at the entry's own place.
bool LiesInPlace(const std::string& opened, const std::string& finalFolder,
                 const std::string& name);

} // namespace vcl
