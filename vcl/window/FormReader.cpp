/*
 * Builds a form's components from a textual description by recursive descent. ReadRoot checks the
 * header against the given form, ReadBody handles properties and nested objects until "end", and
 * ReadChild makes each object through the factory table, then calls ReadBody for its contents.
 * Components are collected on the way, and Loaded is called on them only after the whole text has
 * been read.
 */
#include "vcl/window/FormReader.h"

#include "vcl/window/ComCtrls.h"
#include "vcl/window/Forms.h"
#include "vcl/window/Spin.h"
#include "vcl/window/StdCtrls.h"

#include <map>
#include <vector>

namespace vcl {

namespace {

// The table is built on first call, so RegisterComponentClass can be used at any time, even from
// another file's static initialisation, and finds the standard classes already in place.
std::map<std::string, TComponentFactory, std::less<>>& Factories() {
    static std::map<std::string, TComponentFactory, std::less<>> factories = [] {
        std::map<std::string, TComponentFactory, std::less<>> standard;
        // The pointer argument is always null and serves only to let the compiler deduce T.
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
        add("TProgressBar", static_cast<TProgressBar*>(nullptr));
        return standard;
    }();
    return factories;
}

class TReader {
public:
    TReader(TForm& form, std::string_view text) : form_(form), parser_(text) {}

    void ReadRoot() {
        ExpectWord("object");
        const std::string name = parser_.Identifier();
        parser_.Expect(':');
        const std::string className = parser_.Identifier();
        // The form already exists, so its class cannot be chosen by the text; it has to match.
        if (className != form_.ClassName())
            parser_.Fail(
                Format("Description of a %s read into a %s", className.c_str(), form_.ClassName()));
        form_.SetName(name);
        ReadBody(form_);
        if (!parser_.AtEnd())
            parser_.Fail("End of description expected");
        // The order is that of the opening "object" words, so an enclosing component gets Loaded
        // before those inside it. If reading fails, none gets it.
        for (TComponent* component : loaded_)
            component->Loaded();
    }

private:
    void ExpectWord(const char* word) {
        if (parser_.Identifier() != word)
            parser_.Fail(Format("'%s' expected", word));
    }

    void ReadBody(TComponent& component) {
        component.BeginLoading();
        loaded_.push_back(&component);
        for (;;) {
            // "end" and "object" are taken as structure before anything else, so neither can be a
            // property name.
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
        // Ownership and parentage differ: the form owns every component however deeply nested,
        // while the enclosing object becomes only the control's parent. A button in a group box is
        // destroyed by the form but placed in the box.
        auto created = factory->second(&form_);
        created->SetName(name);
        // Handing the component over before its body is read leaves it with an owner if a later
        // step raises.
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
        // Both tests are needed: a name starting with "On" whose value is not an identifier is set
        // as an ordinary property.
        if (name.starts_with("On") && value.kind == TFormValue::Kind::Identifier) {
            TNotifyEvent handler = form_.MethodAddress(value.identifier);
            if (!handler)
                parser_.Fail(Format("Method %s not found", value.identifier.c_str()));
            component.SetPublishedEvent(name, std::move(handler));
            return;
        }
        const auto dot = name.find('.');
        if (dot != std::string::npos) {
            // "Font.Name" asks the component for its object "Font" and sets "Name" on that. The
            // split is at the first dot, so "A.B.C" passes "B.C" on. Without such an object the
            // full dotted name goes to the component itself.
            if (TPersistent* object =
                    component.PublishedObject(std::string_view(name).substr(0, dot))) {
                object->SetPublishedProperty(std::string_view(name).substr(dot + 1), value);
                return;
            }
        }
        component.SetPublishedProperty(name, value);
    }

    TForm& form_;
    TFormParser parser_;
    std::vector<TComponent*> loaded_;
};

} // namespace

void RegisterComponentClass(const std::string& className, TComponentFactory factory) {
    // Registering a name again replaces the earlier factory, including a standard one.
    Factories()[className] = std::move(factory);
}

void ReadComponentText(TForm& form, std::string_view text) {
    TReader(form, text).ReadRoot();
}

void ReadComponentResource(TForm& form, const std::string& resourceName) {
    TResourceStream stream(GetModuleHandleA(nullptr), resourceName, RT_RCDATA);
    const auto* bytes = reinterpret_cast<const char*>(stream.Memory());
    // The length comes from the resource's size, so no ending null is needed. The view points into
    // the stream, which lives until reading is done.
    ReadComponentText(form, std::string_view(bytes, static_cast<std::size_t>(stream.Size())));
}

} // namespace vcl
