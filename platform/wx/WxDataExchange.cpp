/*
 * Moves dialog members to and from XRC-named controls, in one direction per pass. Writing formats
 * each member into its control. Saving parses the control, checks the range and assigns the
 * member. A refused field shows a message, focuses and selects the last prepared control, and
 * throws CDataExchangeFailure, which UpdateData turns into false. Members exchanged before that
 * field keep their new values. Also holds digit-only key filters, and CSpinBuddy, which steps an
 * integer edit from arrow controls or the Up and Down keys.
 */
#include "platform/wx/WxDataExchange.h"

#include <algorithm>
#include <limits>

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "platform/DataExchange.h"
#include "platform/Prompter.h"
#include "platform/wx/StepArrows.h"

CDataExchange::CDataExchange(wxWindow& window, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_window(window)
{
}

wxWindow& CDataExchange::Control(const char* name)
{
    // A missing control throws logic_error, which UpdateData does not catch, because it catches
    // only CDataExchangeFailure.
    wxWindow* control = m_window.FindWindow(wxXmlResource::GetXRCID(name));
    if (!control)
        throw std::logic_error(std::string("dialog control missing: ") + name);
    return *control;
}

wxWindow& CDataExchange::Prepare(const char* name)
{
    m_pLast = &Control(name);
    return *m_pLast;
}

void CDataExchange::Fail()
{
    // Focus moves only while saving. Selecting the text lets the next value typed replace the
    // refused one.
    if (m_bSaveAndValidate && m_pLast) {
        m_pLast->SetFocus();
        if (auto* edit = dynamic_cast<wxTextCtrl*>(m_pLast))
            edit->SelectAll();
    }
    throw CDataExchangeFailure{};
}

void CDataExchange::Refuse(const std::string& message)
{
    VxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    Fail();
}

namespace {
// Writing puts the text only when it differs, without a change event: an
// edit whose change handler exchanges again would otherwise never settle.
void PutText(wxWindow& control, const std::string& text)
{
    const wxString value = wxString::FromUTF8(text);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(&control)) {
        if (edit->GetValue() != value)
            edit->ChangeValue(value);
    } else if (auto* label = dynamic_cast<wxStaticText*>(&control)) {
        if (label->GetLabelText() != value)
            label->SetLabelText(value);
    } else {
        control.SetLabel(value);
    }
}

std::string GetText(wxWindow& control)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(&control))
        return edit->GetValue().utf8_string();
    if (auto* label = dynamic_cast<wxStaticText*>(&control))
        return label->GetLabelText().utf8_string();
    return control.GetLabel().utf8_string();
}
} // namespace

void CDataExchange::Text(const char* name, std::int32_t& value)
{
    Text(name, value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

void CDataExchange::Text(const char* name, std::int32_t& value, std::int32_t min, std::int32_t max)
{
    wxWindow& control = Prepare(name);
    if (!m_bSaveAndValidate) {
        PutText(control, DdxFormatInt(value));
        return;
    }
    std::int32_t v = 0;
    // Refuse always throws through Fail, so value is assigned only when both checks pass. A
    // refused field leaves the member as it was.
    if (!DdxParseInt(GetText(control), v))
        Refuse(kDdxIntegerMessage);
    if (v < min || v > max)
        Refuse(DdxIntRangeMessage(min, max));
    value = v;
}

void CDataExchange::Text(const char* name, float& value)
{
    Text(name, value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

void CDataExchange::Text(const char* name, float& value, float min, float max)
{
    wxWindow& control = Prepare(name);
    if (!m_bSaveAndValidate) {
        PutText(control, DdxFormatFloat(value));
        return;
    }
    float v = 0.0f;
    if (!DdxParseFloat(GetText(control), v))
        Refuse(kDdxNumberMessage);
    if (!(v >= min && v <= max))
        Refuse(DdxFloatRangeMessage(min, max));
    value = v;
}

void CDataExchange::TextAbove(const char* name, float& value, float min)
{
    TextAbove(name, value, min, std::numeric_limits<float>::max());
}

void CDataExchange::TextAbove(const char* name, float& value, float min, float max)
{
    wxWindow& control = Prepare(name);
    if (!m_bSaveAndValidate) {
        PutText(control, DdxFormatFloat(value));
        return;
    }
    float v = 0.0f;
    if (!DdxParseFloat(GetText(control), v))
        Refuse(kDdxNumberMessage);
    // The bound itself is refused: with min 0, typing "0" gives the "greater than" message. Only
    // max is moved to a shown value, so the upper bound in the message can be typed back.
    if (!(v > min))
        Refuse(DdxFloatAboveMessage(min));
    const float shownMax = DdxShownAtMost(max);
    if (!(v <= shownMax))
        Refuse(DdxFloatRangeMessage(min, shownMax));
    value = v;
}

void CDataExchange::TextWithin(const char* name, float& value, float min, float max)
{
    // Both bounds move inward to numbers the field shows exactly. A max of 0.1234567 becomes
    // 0.123456. Left as it was, the message would show 0.123457, and typing that would be refused
    // as above max.
    Text(name, value, DdxShownAtLeast(min), DdxShownAtMost(max));
}

void CDataExchange::Text(const char* name, std::string& value)
{
    wxWindow& control = Prepare(name);
    if (m_bSaveAndValidate)
        value = GetText(control);
    else
        PutText(control, value);
}

void CDataExchange::Check(const char* name, std::int32_t& value)
{
    auto& box = Control<wxCheckBox>(name);
    m_pLast = &box;
    if (m_bSaveAndValidate)
        value = box.GetValue() ? 1 : 0;
    else
        box.SetValue(value != 0);
}

bool UpdateData(wxWindow& window, bool saveAndValidate, const std::function<void(CDataExchange&)>& exchange)
{
    CDataExchange dx(window, saveAndValidate);
    try {
        exchange(dx);
    } catch (const CDataExchangeFailure&) {
        return false;
    }
    return true;
}

namespace {
bool IsRefusedCharacter(int c, bool minus)
{
    // WXK_NONE (keys that type no character, such as arrows), control characters and Delete pass.
    // Any other character is refused unless it is a digit, or '-' when minus is set.
    return c != WXK_NONE && c >= ' ' && c != WXK_DELETE && (c < '0' || c > '9') && !(minus && c == '-');
}
} // namespace

void SetDigitsOnly(wxTextCtrl& edit, bool minus)
{
    // Refused at the key press: once GTK's input method has the key, the
    // edit has already given up its selection, and the next digit would go
    // beside the text it was meant to replace.
    edit.Bind(wxEVT_KEY_DOWN, [minus](wxKeyEvent& event) {
        const int c = event.GetUnicodeKey();
        // HasAnyModifiers does not count Shift, so only plain and shifted keys are filtered here,
        // and Ctrl or Alt shortcuts pass. A key-down reports the digit or minus key itself even
        // with Shift held, although that key then types another character, so those keys are
        // refused too. Returning without Skip drops the key.
        if (!event.HasAnyModifiers() &&
            (IsRefusedCharacter(c, minus) || (event.ShiftDown() && ((c >= '0' && c <= '9') || c == '-'))))
            return;
        event.Skip();
    });
    // What an input method composes still passes here.
    edit.Bind(wxEVT_CHAR, [minus](wxKeyEvent& event) {
        if (!event.HasAnyModifiers() && IsRefusedCharacter(event.GetUnicodeKey(), minus))
            return;
        event.Skip();
    });
}

void CSpinBuddy::Attach(CStepArrows& spin, wxTextCtrl& buddy)
{
    m_pSpin = &spin;
    m_pBuddy = &buddy;
    // The step callback and the key binding both hold this, so the CSpinBuddy must outlive both
    // controls' events.
    spin.m_onStep = [this](int delta) { StepBy(delta); };
    buddy.Bind(wxEVT_KEY_DOWN, &CSpinBuddy::OnKey, this);
}

void CSpinBuddy::SetRange(int min, int max)
{
    m_nMin = min;
    m_nMax = max;
}

void CSpinBuddy::Enable(bool enable)
{
    if (m_pSpin)
        m_pSpin->Enable(enable);
    if (m_pBuddy)
        m_pBuddy->Enable(enable);
}

void CSpinBuddy::StepBy(int delta)
{
    if (!m_pBuddy)
        return;
    std::int32_t shown = 0;
    // A step starts from the text as typed: text that parses replaces the position after clamping,
    // and other text keeps the last position. The bounds may come in either order. With range
    // 0..100, text "250" and delta +1, the position clamps to 100, and 101 clamps back to 100.
    if (DdxParseInt(m_pBuddy->GetValue().utf8_string(), shown))
        m_nPos = std::clamp(int(shown), std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax));
    if (m_step) {
        m_nPos = m_step(m_nPos, delta);
    } else {
        // The sum is taken in 64 bits so that INT_MAX + 1 cannot overflow before the clamp.
        const long long next = (long long)m_nPos + delta;
        m_nPos = int(std::clamp<long long>(next, std::min(m_nMin, m_nMax), std::max(m_nMin, m_nMax)));
    }
    // A change of the edit's text, which the dialog reacts to as to typing.
    m_pBuddy->SetValue(wxString::FromUTF8(DdxFormatInt(m_nPos)));
}

void CSpinBuddy::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Modified keys, other keys, and arrows while the spin is disabled go on to the edit.
    if (!m_pSpin || !m_pSpin->IsEnabled() || event.HasAnyModifiers() || (key != WXK_UP && key != WXK_DOWN)) {
        event.Skip();
        return;
    }
    StepBy(key == WXK_UP ? 1 : -1);
}
