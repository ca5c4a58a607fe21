// The common controls' progress bar, on the system's own class.
#pragma once

#include "vcl/window/Controls.h"

namespace vcl {

// A bar that fills from Min to Max as Position goes; the value shown is the
// one last set, kept while the window does not exist yet.
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner) : TWinControl(owner) {}
    const char* ClassName() const noexcept override { return "TProgressBar"; }

    int Max() const { return max_; }
    void SetMax(int max);
    int Position() const;
    void SetPosition(int position);

    void SetPublishedProperty(std::string_view name, const TFormValue& value) override;

protected:
    TCreateParams CreateParams() const override;
    void HandleCreated() override;

private:
    int max_ = 100;
    int position_ = 0;
};

} // namespace vcl
