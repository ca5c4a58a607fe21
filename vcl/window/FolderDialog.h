// The shell's folder chooser, behind a seam so that tests answer it.
#pragma once

#include "vcl/core/ScopedOverride.h"

#include <functional>
#include <optional>
#include <string>

#include <windows.h>

namespace vcl {

// Asks for a folder in a modal chooser owned by the window, starting at
// `start` (or the nearest folder above it that exists); the folder picked, or none when the user
// cancelled. Texts are UTF-8.
std::optional<std::string> SelectFolder(HWND owner, const std::string& caption,
                                        const std::string& start);

using TFolderChooser = std::function<std::optional<std::string>(
    HWND owner, const std::string& caption, const std::string& start)>;

// Replaces the chooser for as long as this object lives (tests).
class TScopedFolderChooser : public TScopedOverride<TFolderChooser> {
public:
    explicit TScopedFolderChooser(TFolderChooser chooser);
};

} // namespace vcl
