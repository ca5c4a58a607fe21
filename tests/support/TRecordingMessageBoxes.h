// A message-box presenter for tests: records every box it is asked to show and
// answers the confirmation box with a chosen button.
#pragma once

#include "vcl/core/Dialogs.h"

#include <functional>
#include <string>
#include <vector>

class TRecordingMessageBoxes final : public vcl::TMessageBoxPresenter {
public:
    TRecordingMessageBoxes() : scope_(*this) {}

    vcl::TModalResult Show(const vcl::TMessageBox& box) override {
        boxes.push_back(box);
        if (onShow)
            onShow(box);
        return box.kind == vcl::TMessageBoxKind::ConfirmationBox ? confirmationAnswer
                                                                 : vcl::TModalResult::mrOk;
    }

    // The boxes of one kind, in the order shown.
    std::vector<vcl::TMessageBox> Of(vcl::TMessageBoxKind kind) const {
        std::vector<vcl::TMessageBox> result;
        for (const auto& box : boxes)
            if (box.kind == kind)
                result.push_back(box);
        return result;
    }

    // The texts of every box but the confirmation question: the failures a
    // run reported.
    std::vector<std::string> Failures() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes)
            if (box.kind != vcl::TMessageBoxKind::ConfirmationBox)
                texts.push_back(box.text);
        return texts;
    }

    std::vector<vcl::TMessageBox> boxes;
    vcl::TModalResult confirmationAnswer = vcl::TModalResult::mrNo;
    // Runs while a box is shown (before it is answered); may raise.
    std::function<void(const vcl::TMessageBox&)> onShow;

private:
    vcl::TScopedMessageBoxPresenter scope_;
};
