/*
 * Turns a textual window description into live components on a form. TReader walks the nested
 * object blocks by recursion and takes tokens and values from TParser, which keeps the position
 * and line number. A child's class name selects a factory from a shared table; the new component
 * is given to the form, placed in its enclosing control and bound to a field before its own
 * properties are read. Loaded is called after the entire text has been read, so a failure on the
 * way means no component gets that call.
 */
#include "vcl/window/FormReader.h"

#include "vcl/window/Forms.h"
#include "vcl/window/Spin.h"
#include "vcl/window/StdCtrls.h"

#include <cctype>
#include <map>
#include <vector>

namespace vcl {

namespace {

// The table is built on first use, so a class may be registered before main starts, whatever the
// order in which static objects are made.
std::map<std::string, TComponentFactory, std::less<>>& Factories() {
    static std::map<std::string, TComponentFactory, std::less<>> factories = [] {
        std::map<std::string, TComponentFactory, std::less<>> standard;
        auto add = [&standard]<class T>(const char* name, T*) {
            standard[name] = [](TComponent* owner) { return std::make_unique<T>(owner); };
        };
        add("TGroupBox", static_cast<TGroupBox*>(nullptr));
        add("TLabel", static_cast<TLabel*>(nullptr));
        add("TEdit", static_cast<TEdit*>(nullptr));
        add("TMemo", static_cast<TMemo*>(nullptr));
        add("TComboBox", static_cast<TComboBox*>(nullptr));
        add("TButton", static_cast<TButton*>(nullptr));
        add("TCheckBox", static_cast<TCheckBox*>(nullptr));
        add("TPaintBox", static_cast<TPaintBox*>(nullptr));
        add("TSpinEdit", static_cast<TSpinEdit*>(nullptr));
        return standard;
    }();
    return factories;
}

// The cast matters because isalpha is undefined for most negative values, which a byte above 127
// becomes where char is signed.
bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the description's tokens; every failure names its line.
class TParser {
public:
    explicit TParser(std::string_view text) : text_(text) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw EParserError(Format("%s on line %d", what.c_str(), line_));
    }

    // Newlines are counted here and nowhere else. That works because a token cannot contain one: a
    // quoted piece that meets a newline fails.
    void SkipBlanks() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n')
                ++line_;
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                break;
            ++pos_;
        }
    }

    bool AtEnd() {
        SkipBlanks();
        return pos_ >= text_.size();
    }

    // Skips blanks first, so a position taken after Peek is the start of a token. At the end it
    // gives '\0', which starts no token, so callers fall into their own failure.
    char Peek() {
        SkipBlanks();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    void Expect(char c) {
        if (Peek() != c)
            Fail(Format("'%c' expected", c));
        ++pos_;
    }

    // An identifier; dotted names ("Font.Color") come whole.
    std::string Identifier() {
        if (!IsIdentStart(Peek()))
            Fail("Identifier expected");
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (IsIdentChar(text_[pos_]) || text_[pos_] == '.'))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // The first character decides the kind. Words such as True or clWhite stay plain identifiers
    // here; the property that receives them decides what they mean.
    TFormValue Value() {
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

private:
    TFormValue StringValue() {
        TFormValue value;
        value.kind = TFormValue::Kind::String;
        for (;;) {
            // Peek crosses line ends, so pieces join over several lines even without a plus.
            // 'a'#13#10'b' gives four characters.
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

    std::wstring QuotedPiece() {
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
            // A doubled quote stands for one: 'It''s' gives It's. A single one ends the piece.
            if (pos_ < text_.size() && text_[pos_] == '\'') {
                piece += '\'';
                ++pos_;
                continue;
            }
            // Converted as a whole, since in a multibyte code page one character may span two
            // bytes.
            return AnsiToWide(piece);
        }
    }

    std::wstring CharacterCode() {
        ++pos_; // '#'
        const std::size_t start = pos_;
        unsigned code = 0;
        // Stopping once code passes 0xFFFF keeps the sum from overflowing: #65536 stops after its
        // fifth digit and is refused, as is a # without digits.
        while (pos_ < text_.size() && IsDigit(text_[pos_]) && code <= 0xFFFF)
            code = code * 10 + static_cast<unsigned>(text_[pos_++] - '0');
        if (pos_ == start || code > 0xFFFF)
            Fail("Invalid character code");
        return std::wstring(1, static_cast<wchar_t>(code));
    }

    TFormValue SetValue() {
        TFormValue value;
        value.kind = TFormValue::Kind::Set;
        Expect('[');
        // [] is a valid empty set; after a comma another identifier is required, so [a,] fails.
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

    TFormValue NumberValue() {
        const std::size_t start = pos_;
        if (text_[pos_] == '-' || text_[pos_] == '+')
            ++pos_;
        bool isFloat = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            // Past the start, a sign belongs to the number only straight after an exponent mark:
            // 1e-5 is one float, while 1-5 ends at the 1.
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
            // stod and stoll stop at the first character they cannot use. 1.2.3 yields 1.2 with
            // used at 3 of 5, and is refused.
            if (used != number.size())
                Fail("Invalid number " + number);
        } catch (const std::logic_error&) {
            // Reached when no digits follow a sign or the value does not fit the type.
            Fail("Invalid number " + number);
        }
        return value;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

class TReader {
public:
    TReader(TForm& form, std::string_view text) : form_(form), parser_(text) {}

    void ReadRoot() {
        ExpectWord("object");
        const std::string name = parser_.Identifier();
        parser_.Expect(':');
        const std::string className = parser_.Identifier();
        if (className != form_.ClassName())
            parser_.Fail(
                Format("Description of a %s read into a %s", className.c_str(), form_.ClassName()));
        form_.SetName(name);
        ReadBody(form_);
        if (!parser_.AtEnd())
            parser_.Fail("End of description expected");
        for (TComponent* component : loaded_)
            component->Loaded();
    }

private:
    void ExpectWord(const char* word) {
        if (parser_.Identifier() != word)
            parser_.Fail(Format("'%s' expected", word));
    }

    void ReadBody(TComponent& component) {
        // The component joins loaded_ before its children do, so Loaded runs from the form
        // downwards in stored order.
        component.BeginLoading();
        loaded_.push_back(&component);
        for (;;) {
            const std::string word = parser_.Identifier();
            if (word == "end")
                return;
            if (word == "object")
                ReadChild(component);
            else {
                parser_.Expect('=');
                SetProperty(component, word, parser_.Value());
            }
        }
    }

    void ReadChild(TComponent& enclosing) {
        const std::string name = parser_.Identifier();
        parser_.Expect(':');
        const std::string className = parser_.Identifier();
        const auto factory = Factories().find(className);
        if (factory == Factories().end())
            parser_.Fail(Format("Class %s not found", className.c_str()));
        // The form owns the component however deeply it is nested; the enclosing object becomes
        // only the parent.
        auto created = factory->second(&form_);
        created->SetName(name);
        TComponent& component = form_.InsertComponent(std::move(created));
        if (auto* control = dynamic_cast<TControl*>(&component)) {
            auto* parent = dynamic_cast<TWinControl*>(&enclosing);
            if (parent == nullptr)
                parser_.Fail(Format("%s cannot hold controls", enclosing.Name().c_str()));
            control->SetParent(parent);
        }
        form_.BindField(name, component);
        ReadBody(component);
    }

    void SetProperty(TComponent& component, const std::string& name, const TFormValue& value) {
        // Only an identifier value makes an On... name an event; with another kind of value it is
        // treated as a property.
        if (name.starts_with("On") && value.kind == TFormValue::Kind::Identifier) {
            TNotifyEvent handler = form_.MethodAddress(value.identifier);
            if (!handler)
                parser_.Fail(Format("Method %s not found", value.identifier.c_str()));
            component.SetPublishedEvent(name, std::move(handler));
            return;
        }
        const auto dot = name.find('.');
        // Split at the first dot: Font.Color asks for the object Font and sets its Color. If there
        // is no such object, the component gets the full dotted name.
        if (dot != std::string::npos) {
            if (TPersistent* object =
                    component.PublishedObject(std::string_view(name).substr(0, dot))) {
                object->SetPublishedProperty(std::string_view(name).substr(dot + 1), value);
                return;
            }
        }
        component.SetPublishedProperty(name, value);
    }

    TForm& form_;
    TParser parser_;
    std::vector<TComponent*> loaded_;
};

} // namespace

void RegisterComponentClass(const std::string& className, TComponentFactory factory) {
    // A name already known is replaced, the standard classes included.
    Factories()[className] = std::move(factory);
}

void ReadComponentText(TForm& form, std::string_view text) {
    TReader(form, text).ReadRoot();
}

void ReadComponentResource(TForm& form, const std::string& resourceName) {
    TResourceStream stream(GetModuleHandleA(nullptr), resourceName, RT_RCDATA);
    // The resource need not end in a zero, so its size bounds the text. The stream stays alive
    // until reading is done, since the view points into it.
    const auto* bytes = reinterpret_cast<const char*>(stream.Memory());
    ReadComponentText(form, std::string_view(bytes, static_cast<std::size_t>(stream.Size())));
}

} // namespace vcl
