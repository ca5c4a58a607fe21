// The reader of window descriptions.
//
// A description is text in the layout of a form file:
//
//   object _fmMain: T_fmMain
//     Caption = 'Title'
//     object btnOk: TButton
//       Left = 8
//       OnClick = btnOkClick
//     end
//   end
//
// One property a line: integers, floats, strings in single quotes (pieces
// joined with '+' or directly, #nnn for a character by its code), identifiers
// and sets [a, b]. Components are created in the stored order, owned by the
// form, placed in the object that encloses them, and their properties are set
// by name in the stored order; "Barcode.BarcodeType" sets a property of a
// published object, "OnClick = name" binds the form's handler of that name.
#pragma once

#include "vcl/core/FormText.h"
#include "vcl/window/Controls.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vcl {

class TForm;

using TComponentFactory = std::function<std::unique_ptr<TComponent>(TComponent* owner)>;

// Makes a class known to the reader by its name. The standard controls are known.
void RegisterComponentClass(const std::string& className, TComponentFactory factory);
template <class T> void RegisterComponentClass(const std::string& className) {
    RegisterComponentClass(className, [](TComponent* owner) { return std::make_unique<T>(owner); });
}

// Reads a description into form, whose class must be the description's root class.
void ReadComponentText(TForm& form, std::string_view text);
// Reads the description stored as an RCDATA resource of the program.
void ReadComponentResource(TForm& form, const std::string& resourceName);

} // namespace vcl
