// The system's file chooser (to open a file), behind a seam so that tests
// answer it.
#pragma once

#include "vcl/core/ScopedOverride.h"

#include <functional>
#include <optional>
#include <string>

#include <windows.h>

namespace vcl {

// Asks for an existing file in a modal chooser owned by the window, showing
// the files that the filter's pattern names (its name, then patterns joined
// by ";", as "Imagens|*.png;*.jpg"), starting at `start`; the file picked,
// or none when the user cancelled. Texts are UTF-8.
std::optional<std::string> SelectFile(HWND owner, const std::string& caption,
                                      const std::string& filter, const std::string& start);

using TFileChooser = std::function<std::optional<std::string>(
    HWND owner, const std::string& caption, const std::string& filter, const std::string& start)>;

// Replaces the chooser for as long as this object lives (tests).
class TScopedFileChooser : public TScopedOverride<TFileChooser> {
public:
    explicit TScopedFileChooser(TFileChooser chooser);
};

} // namespace vcl
