/*
 * Puts the standard controls on top of the Windows edit, combo box and button classes, and draws
 * group boxes and labels itself. A control keeps its state in fields, sends it to the window when
 * there is one, and sends it again from HandleCreated or CreateParams when a window is made.
 * Notifications come back through HandleReflected, which updates the fields and calls the event
 * handlers. Window descriptions reach the same setters through tables of property names, and a
 * name that a table lacks goes on to the base class. Edits add a step of their own: text set while
 * they are not showing waits in the object.
 */
#include "vcl/window/StdCtrls.h"

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/ScopedOverride.h"

#include <algorithm>

namespace vcl {

namespace {

// Measures the font selected into dc, so the caller must select its font first.
int TextHeight(HDC dc) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics.tmHeight;
}

} // namespace

// A CR LF pair ends one line, and a lone CR or LF does so too. "a\r\n\r\nb" gives "a", "" and "b";
// a break at the very end adds no empty line, and an empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else
            line += c;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// --- TGroupBox ---

TWinControl::TCreateParams TGroupBox::CreateParams() const {
    // WS_EX_CONTROLPARENT lets the dialog manager step into the box; without it Tab would pass
    // over the controls inside. WS_CLIPCHILDREN keeps the box's own painting off them.
    return {nullptr, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
}

void TGroupBox::PaintWindow(HDC dc) {
    const TScopedSelection font(dc, Font().Handle());
    const int textHeight = TextHeight(dc);
    // The top edge runs through the middle of the caption: a text height of 13 starts the frame at
    // 6.
    RECT frame{0, textHeight / 2, Width(), Height()};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::string caption = Text();
    if (caption.empty())
        return;
    RECT textArea{8, 0, Width() - 8, textHeight};
    // This call draws nothing; it shrinks the rectangle to the caption. The fill then wipes the
    // edge just there, and the text goes into the gap, so the order edge, fill, text must stay.
    DrawControlText(dc, caption, textArea, DT_SINGLELINE | DT_CALCRECT);
    FillBackground(dc, textArea);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(Font().color)));
    DrawControlText(dc, caption, textArea, DT_SINGLELINE);
}

void TGroupBox::TextChanged() {
    TWinControl::TextChanged();
    // The caption is painted by PaintWindow, so a new text shows only after a repaint.
    Invalidate();
}

// --- TLabel ---

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    AdjustBounds();
    Invalidate();
}

void TLabel::SetShowAccelChar(bool showAccelChar) {
    showAccelChar_ = showAccelChar;
    AdjustBounds();
    Invalidate();
}

void TLabel::Loaded() {
    TGraphicControl::Loaded();
    // AdjustBounds does nothing while the description is being read, so the label is measured here
    // once, with its final text, font and width.
    AdjustBounds();
}

void TLabel::TextChanged() {
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged() {
    AdjustBounds();
    Invalidate();
}

// A wrapped label breaks a word longer than its width (a path, an address)
// rather than cut it at the right.
UINT TLabel::DrawFlags() const {
    // TextExtent and Paint share these flags. Measuring with others would give a box that does not
    // fit the text as drawn, for example when '&' is shown in one and taken as a prefix in the
    // other.
    return DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK | DT_EDITCONTROL : 0) |
           (showAccelChar_ ? 0 : DT_NOPREFIX);
}

SIZE TLabel::TextExtent() const {
    // Measuring must work outside painting, so it borrows the screen's device context.
    const TScopedWindowDc screen(nullptr);
    const TScopedSelection font(screen.Get(), Font().Handle());
    const std::string text = Text();
    // A wrapped label keeps its width and only the height is worked out. An unwrapped one starts
    // from width 0, and DT_CALCRECT widens the rectangle to the longest line.
    RECT area{0, 0, wordWrap_ ? Width() : 0, 0};
    // An empty label keeps the height of one line.
    DrawControlText(screen.Get(), text.empty() ? " " : text, area, DrawFlags() | DT_CALCRECT);
    return {area.right, area.bottom};
}

void TLabel::AdjustBounds() {
    if (Loading() || !autoSize_)
        return;
    const SIZE extent = TextExtent();
    // Left and top stay fixed, so an unwrapped label grows or shrinks at its right and bottom
    // edges.
    SetBounds(Left(), Top(), wordWrap_ ? Width() : extent.cx, extent.cy);
}

void TLabel::Paint() {
    HDC dc = Canvas().Handle();
    Canvas().SetBrushColor(Color());
    // The background is filled first because the text is drawn transparently; otherwise a shorter
    // text would leave parts of the old one standing.
    Canvas().FillRect(Canvas().ClipRect());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Enabled() ? static_cast<COLORREF>(ColorToRGB(Font().color))
                               : GetSysColor(COLOR_GRAYTEXT));
    RECT area{0, 0, Width(), Height()};
    DrawControlText(dc, Text(), area, DrawFlags());
}

void TLabel::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    static const TPublishedProperty<TLabel> properties[] = {
        {"AutoSize", [](auto& l, auto& v, auto n) { l.SetAutoSize(v.AsBoolean(n)); }},
        {"WordWrap", [](auto& l, auto& v, auto n) { l.SetWordWrap(v.AsBoolean(n)); }},
        {"ShowAccelChar", [](auto& l, auto& v, auto n) { l.SetShowAccelChar(v.AsBoolean(n)); }},
    };
    if (!SetPropertyFromTable(properties, *this, name, value))
        TGraphicControl::SetPublishedProperty(name, value);
}

// --- TCustomEdit ---

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomEdit::HandleCreated() {
    // Zero stands for the edit control's own upper limit, not for no text. The limit holds for
    // what the user enters; text set by the program may be longer.
    SendMessageA(Handle(), EM_LIMITTEXT, maxLength_, 0);
}

std::string TCustomEdit::Text() const {
    // While a text waits in the object the window still has the old one, so the window must not be
    // asked.
    return textOnlyInObject_ ? TControl::Text() : TWinControl::Text();
}

void TCustomEdit::SetText(const std::string& text) {
    // Setting the same text again raises no OnChange, as long as there is a window; without one,
    // each call does.
    if (HandleAllocated() && Text() == text)
        return;
    {
        // The window may report the new text with EN_CHANGE. With settingText_ on, HandleReflected
        // keeps quiet, and the one call of Change below stands for the whole assignment, whether
        // the text reached the window or waits.
        const TScopedOverride setting(settingText_, true);
        TWinControl::SetText(text);
    }
    Change();
}

void TCustomEdit::TextChanged() {
    // An edit with a window that is not showing keeps the text to itself. After SetText("abc") on
    // a hidden page, Text() answers "abc" from the object, and the window gets it when revealed or
    // at its next message.
    if (HandleAllocated() && !Showing()) {
        textOnlyInObject_ = true;
        return;
    }
    textOnlyInObject_ = false;
    TWinControl::TextChanged();
}

void TCustomEdit::HandTextToWindow() {
    if (!textOnlyInObject_)
        return;
    // The flag goes down before the text is handed over: messages this causes come back through
    // WndProc into this method, which must then find nothing left to do.
    textOnlyInObject_ = false;
    // SetText has already called Change for this text, so its late arrival in the window must not
    // raise OnChange a second time.
    const TScopedOverride setting(settingText_, true);
    TWinControl::TextChanged();
}

void TCustomEdit::Revealed() {
    HandTextToWindow();
    TWinControl::Revealed();
}

LRESULT TCustomEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The waiting text goes in ahead of the message, so that a request for the text, a selection
    // or a key acts on the current one. WM_NCDESTROY is the window's last message, too late to
    // give it anything.
    if (message != WM_NCDESTROY)
        HandTextToWindow();
    return TWinControl::WndProc(message, wParam, lParam);
}

void TCustomEdit::SetMaxLength(int maxLength) {
    maxLength_ = maxLength;
    if (HandleAllocated())
        SendMessageA(Handle(), EM_LIMITTEXT, maxLength_, 0);
}

void TCustomEdit::Change() {
    if (OnChange)
        OnChange(this);
}

bool TCustomEdit::HandleReflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_COMMAND)
        return false;
    // The notification code is in the high word of wParam. Codes other than these two return
    // false, which leaves them to the caller.
    if (HIWORD(wParam) == EN_CHANGE) {
        if (!settingText_)
            Change();
    } else if (HIWORD(wParam) == EN_KILLFOCUS) {
        if (OnExit)
            OnExit(this);
    } else {
        return false;
    }
    result = 0;
    return true;
}

void TCustomEdit::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    static const TPublishedProperty<TCustomEdit> properties[] = {
        {"MaxLength", [](auto& e, auto& v, auto n) { e.SetMaxLength(v.AsInteger(n)); }},
    };
    if (!SetPropertyFromTable(properties, *this, name, value))
        TWinControl::SetPublishedProperty(name, value);
}

void TCustomEdit::SetPublishedEvent(std::string_view name, TNotifyEvent handler) {
    if (name == "OnChange")
        OnChange = std::move(handler);
    else if (name == "OnExit")
        OnExit = std::move(handler);
    else
        TWinControl::SetPublishedEvent(name, std::move(handler));
}

TWinControl::TCreateParams TEdit::CreateParams() const {
    // Without ES_AUTOHSCROLL typing would stop at the right edge of the box.
    return {"EDIT", ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
}

TWinControl::TCreateParams TMemo::CreateParams() const {
    // Leaving out ES_AUTOHSCROLL makes the memo wrap its lines. ES_WANTRETURN gives Enter to the
    // memo as a line break; in a dialog it would press the default button otherwise.
    return {"EDIT", ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE};
}

// --- TComboBox ---

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetColor(clWindow);
}

TWinControl::TCreateParams TComboBox::CreateParams() const {
    // CBS_HASSTRINGS makes the owner-drawn list keep copies of the texts; without it the pointers
    // passed to CB_ADDSTRING would be stored as bare item data. The list is not sorted, so its
    // positions match those in items_.
    return {"COMBOBOX", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 0};
}

void TComboBox::HandleCreated() {
    SetItemHeight(itemHeight_);
    FillItems();
    BoundsChanged();
}

void TComboBox::SetDropDownCount(int count) {
    dropDownCount_ = count;
    BoundsChanged();
}

// The window's own height includes the dropped-down list; Height is that of
// the selection field.
void TComboBox::BoundsChanged() {
    // With a field height of 22 and 8 rows of 16, the window becomes 22 + 128 + 2 = 152 high.
    if (HandleAllocated())
        MoveWindow(Handle(), Left(), Top(), Width(), Height() + dropDownCount_ * itemHeight_ + 2,
                   TRUE);
}

void TComboBox::FillItems() {
    if (!HandleAllocated())
        return;
    SendMessageA(Handle(), CB_RESETCONTENT, 0, 0);
    // The wide text is a temporary that lives until SendMessageW returns, which is long enough
    // because the list copies the string.
    for (const auto& item : items_) {
        if (TextEncoding() == TTextEncoding::Utf8)
            SendMessageW(Handle(), CB_ADDSTRING, 0,
                         reinterpret_cast<LPARAM>(WideText(item).c_str()));
        else
            SendMessageA(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    // Emptying the list dropped the selection, so it is set again from the field; -1 selects
    // nothing.
    SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TComboBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The old index means nothing in a new list. In a description, ItemIndex therefore has to come
    // after Items.Text to have an effect.
    itemIndex_ = -1;
    FillItems();
}

int TComboBox::ItemIndex() const {
    if (!HandleAllocated())
        return itemIndex_;
    // While the window exists it knows the selection best. CB_ERR, its answer for no selection, is
    // -1, the same value the field uses.
    return static_cast<int>(SendMessageA(Handle(), CB_GETCURSEL, 0, 0));
}

void TComboBox::SetItemIndex(int index) {
    // With 3 items, 0 to 2 are taken as they are, while 3 or -5 becomes -1. CB_SETCURSEL sends no
    // CBN_SELCHANGE, so OnChange is not called.
    itemIndex_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
    if (HandleAllocated())
        SendMessageA(Handle(), CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void TComboBox::SetItemHeight(int height) {
    itemHeight_ = height;
    if (!HandleAllocated())
        return;
    // Index -1 is the selection field; index 0 sets the height of all rows, since the list is of
    // the fixed kind.
    SendMessageA(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight_);
    SendMessageA(Handle(), CB_SETITEMHEIGHT, 0, itemHeight_);
}

void TComboBox::DrawItem(const DRAWITEMSTRUCT& item) const {
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    HDC dc = item.hDC;
    FillRect(dc, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // For an empty selection field itemID is -1, which as an unsigned number exceeds every index,
    // so just the background is painted.
    if (item.itemID < items_.size()) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = item.rcItem;
        text.left += 2;
        DrawControlText(dc, items_[item.itemID], text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0)
        DrawFocusRect(dc, &item.rcItem);
}

bool TComboBox::HandleReflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        // The field is brought up to date before the handler runs, so that a later FillItems
        // selects what the user chose.
        itemIndex_ = ItemIndex();
        if (OnChange)
            OnChange(this);
        result = 0;
        return true;
    }
    return false;
}

void TComboBox::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    // The list draws its own items; no other style is offered.
    enum class TStyle { csOwnerDrawFixed };
    static constexpr TIdentifierRow<TStyle> styles[] = {
        {"csOwnerDrawFixed", TStyle::csOwnerDrawFixed}};
    static const TPublishedProperty<TComboBox> properties[] = {
        {"Style", [](auto&, auto& v, auto n) { ReadIdentifier(styles, v, n); }},
        {"ItemHeight", [](auto& b, auto& v, auto n) { b.SetItemHeight(v.AsInteger(n)); }},
        {"ItemIndex", [](auto& b, auto& v, auto n) { b.SetItemIndex(v.AsInteger(n)); }},
        {"Items.Text",
         [](auto& b, auto& v, auto n) { b.SetItems(SplitLines(b.TextOfWide(v.AsText(n)))); }},
        {"DropDownCount", [](auto& b, auto& v, auto n) { b.SetDropDownCount(v.AsInteger(n)); }},
    };
    if (!SetPropertyFromTable(properties, *this, name, value))
        TWinControl::SetPublishedProperty(name, value);
}

void TComboBox::SetPublishedEvent(std::string_view name, TNotifyEvent handler) {
    if (name == "OnChange")
        OnChange = std::move(handler);
    else
        TWinControl::SetPublishedEvent(name, std::move(handler));
}

// --- TButton ---

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

TWinControl::TCreateParams TButton::CreateParams() const {
    // A window made after SetDefault gets the right style from here; SetDefault restyles one that
    // exists already.
    return {"BUTTON", static_cast<DWORD>(default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0};
}

void TButton::SetDefault(bool isDefault) {
    // TForm finds the button for Enter by this field, while the style changes just the look. Other
    // buttons of the form are not touched.
    default_ = isDefault;
    if (HandleAllocated())
        SendMessageA(Handle(), BM_SETSTYLE, default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

bool TButton::HandleReflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // BN_CLICKED also arrives when the button is pressed from the keyboard, so every way of
    // pressing it ends in Click.
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return false;
    Click();
    result = 0;
    return true;
}

void TButton::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    static const TPublishedProperty<TButton> properties[] = {
        {"Default", [](auto& b, auto& v, auto n) { b.SetDefault(v.AsBoolean(n)); }},
    };
    if (!SetPropertyFromTable(properties, *this, name, value))
        TWinControl::SetPublishedProperty(name, value);
}

// --- TCheckBox ---

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

TWinControl::TCreateParams TCheckBox::CreateParams() const {
    return {"BUTTON", BS_AUTOCHECKBOX, 0};
}

void TCheckBox::HandleCreated() {
    // The check mark set before the window existed is passed on here.
    SendMessageA(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Checked() const {
    if (!HandleAllocated())
        return checked_;
    return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    // BM_SETCHECK sends no BN_CLICKED, so setting the mark from the program does not run the click
    // handler.
    checked_ = checked;
    if (HandleAllocated())
        SendMessageA(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::HandleReflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return false;
    // An automatic check box switches its mark before it notifies, so the window already gives the
    // new state, and the handler called by Click sees it.
    checked_ = Checked();
    Click();
    result = 0;
    return true;
}

void TCheckBox::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    static const TPublishedProperty<TCheckBox> properties[] = {
        {"Checked", [](auto& b, auto& v, auto n) { b.SetChecked(v.AsBoolean(n)); }},
    };
    if (!SetPropertyFromTable(properties, *this, name, value))
        TWinControl::SetPublishedProperty(name, value);
}

// --- TPaintBox ---

void TPaintBox::Paint() {
    // Without a handler nothing is drawn, not even a background.
    if (OnPaint)
        OnPaint(this);
}

void TPaintBox::SetPublishedEvent(std::string_view name, TNotifyEvent handler) {
    if (name == "OnPaint")
        OnPaint = std::move(handler);
    else
        TGraphicControl::SetPublishedEvent(name, std::move(handler));
}

} // namespace vcl
