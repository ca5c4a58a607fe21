// The text of window descriptions (the layout FormReader.h in the window
// layer describes): its tokens, and the published properties of one
// component's object read from it without making any window.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/SysUtils.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vcl {

VCL_DECLARE_EXCEPTION(EParserError, Exception);

// Reads a description's tokens; every failure names its line.
class TFormParser {
public:
    explicit TFormParser(std::string_view text) : text_(text) {}

    [[noreturn]] void Fail(const std::string& what) const;
    bool AtEnd();
    char Peek();
    void Expect(char c);
    // An identifier; dotted names ("Font.Color") come whole.
    std::string Identifier();
    TFormValue Value();

private:
    void SkipBlanks();
    TFormValue StringValue();
    std::wstring QuotedPiece();
    std::wstring CharacterCode();
    TFormValue SetValue();
    TFormValue NumberValue();

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// Sets on target, by name, the properties "<object>.<name>" that the
// description gives its component named component (`Barcode.Scale = 3` of
// `object qrCode`), in the stored order. EParserError when the text is no
// description or holds no such component.
void ReadPublishedObjectText(std::string_view text, std::string_view component,
                             std::string_view object, TPersistent& target);

} // namespace vcl
