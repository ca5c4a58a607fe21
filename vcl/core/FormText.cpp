#include "vcl/core/FormText.h"

#include <cctype>
#include <stdexcept>

namespace vcl {

namespace {

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void TFormParser::Fail(const std::string& what) const {
    throw EParserError(Format("%s on line %d", what.c_str(), line_));
}

void TFormParser::SkipBlanks() {
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '\n')
            ++line_;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            break;
        ++pos_;
    }
}

bool TFormParser::AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
}

char TFormParser::Peek() {
    SkipBlanks();
    return pos_ < text_.size() ? text_[pos_] : '\0';
}

void TFormParser::Expect(char c) {
    if (Peek() != c)
        Fail(Format("'%c' expected", c));
    ++pos_;
}

std::string TFormParser::Identifier() {
    if (!IsIdentStart(Peek()))
        Fail("Identifier expected");
    const std::size_t start = pos_;
    while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.'))
        ++pos_;
    return std::string(text_.substr(start, pos_ - start));
}

TFormValue TFormParser::Value() {
    const char c = Peek();
    if (c == '\'' || c == '#')
        return StringValue();
    if (c == '[')
        return SetValue();
    if (IsDigit(c) || c == '-' || c == '+')
        return NumberValue();
    if (IsIdentStart(c)) {
        TFormValue value;
        value.kind = TFormValue::Kind::Identifier;
        value.identifier = Identifier();
        return value;
    }
    Fail("Invalid property value");
}

TFormValue TFormParser::StringValue() {
    TFormValue value;
    value.kind = TFormValue::Kind::String;
    for (;;) {
        const char c = Peek();
        if (c == '\'')
            value.text += QuotedPiece();
        else if (c == '#')
            value.text += CharacterCode();
        else if (c == '+' && pos_ + 1 < text_.size()) {
            ++pos_; // a string continued on the next line
            if (Peek() != '\'' && Peek() != '#')
                Fail("String expected");
        } else
            break;
    }
    return value;
}

std::wstring TFormParser::QuotedPiece() {
    ++pos_; // opening quote
    std::string piece;
    for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == '\n')
            Fail("Unterminated string");
        const char c = text_[pos_++];
        if (c != '\'') {
            piece += c;
            continue;
        }
        if (pos_ < text_.size() && text_[pos_] == '\'') {
            piece += '\'';
            ++pos_;
            continue;
        }
        return AnsiToWide(piece);
    }
}

std::wstring TFormParser::CharacterCode() {
    ++pos_; // '#'
    const std::size_t start = pos_;
    unsigned code = 0;
    while (pos_ < text_.size() && IsDigit(text_[pos_]) && code <= 0xFFFF)
        code = code * 10 + static_cast<unsigned>(text_[pos_++] - '0');
    if (pos_ == start || code > 0xFFFF)
        Fail("Invalid character code");
    return std::wstring(1, static_cast<wchar_t>(code));
}

TFormValue TFormParser::SetValue() {
    TFormValue value;
    value.kind = TFormValue::Kind::Set;
    Expect('[');
    if (Peek() != ']') {
        value.set.push_back(Identifier());
        while (Peek() == ',') {
            ++pos_;
            value.set.push_back(Identifier());
        }
    }
    Expect(']');
    return value;
}

TFormValue TFormParser::NumberValue() {
    const std::size_t start = pos_;
    if (text_[pos_] == '-' || text_[pos_] == '+')
        ++pos_;
    bool isFloat = false;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '.' || c == 'e' || c == 'E' ||
            ((c == '-' || c == '+') && (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E')))
            isFloat = true;
        else if (!IsDigit(c))
            break;
        ++pos_;
    }
    const std::string number(text_.substr(start, pos_ - start));
    TFormValue value;
    try {
        std::size_t used = 0;
        if (isFloat) {
            value.kind = TFormValue::Kind::Float;
            value.real = std::stod(number, &used);
        } else {
            value.kind = TFormValue::Kind::Integer;
            value.integer = std::stoll(number, &used);
        }
        if (used != number.size())
            Fail("Invalid number " + number);
    } catch (const std::logic_error&) {
        Fail("Invalid number " + number);
    }
    return value;
}

namespace {

// The walk of a description that keeps only one component's object.
class TObjectReader {
public:
    TObjectReader(std::string_view text, std::string_view component, std::string_view object,
                  TPersistent& target)
        : parser_(text), component_(component), prefix_(std::string(object) + "."),
          target_(target) {}

    void Read() {
        if (parser_.Identifier() != "object")
            parser_.Fail("'object' expected");
        ReadComponent();
        if (!parser_.AtEnd())
            parser_.Fail("End of description expected");
        if (!found_)
            throw EParserError(Format("Component %s not found", component_.c_str()));
    }

private:
    // After the word "object": the component's name and class, then its body.
    void ReadComponent() {
        const std::string name = parser_.Identifier();
        parser_.Expect(':');
        parser_.Identifier(); // its class
        const bool wanted = name == component_;
        found_ = found_ || wanted;
        for (std::string word; (word = parser_.Identifier()) != "end";) {
            if (word == "object") {
                ReadComponent();
                continue;
            }
            parser_.Expect('=');
            const TFormValue value = parser_.Value();
            if (wanted && word.starts_with(prefix_))
                target_.SetPublishedProperty(std::string_view(word).substr(prefix_.size()), value);
        }
    }

    TFormParser parser_;
    std::string component_;
    std::string prefix_;
    TPersistent& target_;
    bool found_ = false;
};

} // namespace

void ReadPublishedObjectText(std::string_view text, std::string_view component,
                             std::string_view object, TPersistent& target) {
    TObjectReader(text, component, object, target).Read();
}

} // namespace vcl
