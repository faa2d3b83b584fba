#pragma once
// The pages that act at once: "Password", "Set TD1 Amounts" and "Emailing".

#include <QTextBrowser>
#include <QWidget>

#include <string>
#include <vector>

class CQOR_ComboBox;
class CQOR_Input;
class CSettingsStore;
class QPlainTextEdit;
class QPushButton;

class CPasswordPage : public QWidget {
    Q_OBJECT
public:
    explicit CPasswordPage(QWidget* parent);
    void Initialize() {}
    void OnApply();
    CQOR_Input* oldPassword() const { return m_old; }
    CQOR_Input* newPassword() const { return m_new; }
    CQOR_Input* confirmPassword() const { return m_confirm; }
    QPushButton* applyButton() const { return m_apply; }

private:
    CQOR_Input* m_old = nullptr;
    CQOR_Input* m_new = nullptr;
    CQOR_Input* m_confirm = nullptr;
    QPushButton* m_apply = nullptr;
};

class CTd1AmountsPage : public QWidget {
    Q_OBJECT
public:
    explicit CTd1AmountsPage(QWidget* parent);
    // Proposes the basic amounts of the client's current tax tables.
    void Initialize();
    void OnApply();
    CQOR_Input* federal() const { return m_federal; }
    CQOR_Input* provincial() const { return m_provincial; }
    QPushButton* applyButton() const { return m_apply; }

private:
    CQOR_Input* m_federal = nullptr;
    CQOR_Input* m_provincial = nullptr;
    QPushButton* m_apply = nullptr;
};

// The e-mail body preview: HTML shown inert. Nothing outside the text is loaded, no link is
// followed, and "app:" links reach OnAppCommand.
class CHTMLCtrl : public QTextBrowser {
    Q_OBJECT
public:
    explicit CHTMLCtrl(QWidget* parent);
    // Shows the text; with encodeAccents the accented vowels become their HTML entities.
    bool SetHtml(const std::string& text, bool encodeAccents);
    virtual void OnAppCommand(const std::string& command);
    QVariant loadResource(int type, const QUrl& name) override;
    // What the text asked to load, for the record.
    const std::vector<std::string>& refusedResources() const { return m_refused; }

private:
    std::vector<std::string> m_refused;
};

class CEmailingPage : public QWidget {
    Q_OBJECT
public:
    CEmailingPage(QWidget* parent, CSettingsStore& store);
    void Initialize();
    CQOR_ComboBox* kinds() const { return m_kinds; }
    CHTMLCtrl* preview() const { return m_preview; }
    QPlainTextEdit* editor() const { return m_editor; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool editing() const { return m_editing; }

private:
    void OnKindChange();
    void OnEdit();
    void View();
    std::string KindText() const;

    CSettingsStore& m_store;
    CQOR_ComboBox* m_kinds = nullptr;
    CHTMLCtrl* m_preview = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_cancel = nullptr;
    std::string m_body;
    bool m_editing = false;
};
