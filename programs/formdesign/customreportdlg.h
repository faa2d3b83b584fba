#pragma once
// "Custom Report Setup": the fields of the report type's catalogue, the chosen columns and their
// width, the calculated columns, the department boxes of monthly reports; Load, Save (which ends
// the program) and Close.

#include "reportdef.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CEnterCalculationDlg;
class CLoadReportFileDlg;
class CSaveCustomDlg;
class CSelectReportTypeDlg;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

class CCustomReportDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCustomReportDlg(QWidget* parent = nullptr);
    ~CCustomReportDlg() override;

    // The session, the titles and the report type; false when the type was not chosen.
    bool Start();

    void OnAddFields();
    void OnDelFields();
    void OnAddCalculation();
    void OnDelCalculation();
    void OnByDepartment();
    void OnSave();
    void OnLoad();
    // Loads a definition file of the data folder into the lists.
    void LoadFile(const std::string& fileName);

    int type() const { return m_type; }
    int width() const { return m_width; }
    QListWidget* allFields() const { return m_all; }
    QListWidget* onCustom() const { return m_custom; }
    QTableWidget* calculations() const { return m_calculations; }
    QLabel* widthLabel() const { return m_widthLabel; }
    QCheckBox* byDepartment() const { return m_byDepartment; }
    QCheckBox* pagePerDepartment() const { return m_pagePer; }
    QPushButton* addCalculationButton() const { return m_addCalculation; }
    // Selects the "All Fields" entry of the field number.
    bool SelectField(int field);

    // The dialogs, run by these; tests replace them. Each returns false when cancelled.
    std::function<bool(CSelectReportTypeDlg&)> runType;
    std::function<bool(CEnterCalculationDlg&)> runCalculation;
    std::function<bool(CSaveCustomDlg&)> runSave;
    std::function<bool(CLoadReportFileDlg&)> runLoad;

private:
    void ShowWidth();
    void AddField(int field);
    static int FieldOf(const QString& text);

    int m_type = 0;
    int m_width = 0;
    QListWidget* m_all;
    QListWidget* m_custom;
    QLabel* m_widthLabel;
    QTableWidget* m_calculations;
    QPushButton* m_addCalculation;
    QPushButton* m_delCalculation;
    QCheckBox* m_byDepartment;
    QCheckBox* m_pagePer;
    bool m_filesOpen = false;
};
