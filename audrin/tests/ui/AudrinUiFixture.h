#pragma once
// Shared pieces of the Audrin window tests: scripted services and a form.

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "audrin/ui/AudrinServices.h"
#include "audrin/ui/frmBatch.h"
#include "audrin/ui/frmParam.h"
#include "audrin/ui/frmResult.h"
#include "common/testsupport/QtTestApp.h"
#include "common/testsupport/ScriptedDialogs.h"

namespace velmora::audrin::test {

// A click on the box of a check box or option button, where a user clicks (its
// middle may lie beyond its text, where a click does nothing).
inline void clickBox(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Clicks on the right-hand arrow of a horizontal scroll bar, one step a click.
inline void stepRight(QScrollBar* bar, int clicks) {
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < clicks; ++i) QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
}

// Records progress and cancels once `cancelAfter` updates have been seen.
class ScriptedProgress : public ProgressService {
public:
    int cancelAfter = -1;  // never
    int starts = 0;
    int updates = 0;
    int finishes = 0;
    std::vector<std::string> labels;

    void start(const std::string& label) override {
        ++starts;
        labels.push_back(label);
    }
    bool update(double, const std::string& label) override {
        if (!label.empty()) labels.push_back(label);
        ++updates;
        return cancelAfter < 0 || updates < cancelAfter;
    }
    void finish() override { ++finishes; }
};

// Answers folder questions with the queued folders; nullopt scripts a cancel.
class ScriptedFolders : public FolderChooser {
public:
    std::vector<std::optional<std::string>> answers;
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        if (answers.empty()) throw std::logic_error("ScriptedFolders: no folder queued");
        auto answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

struct ScriptedServices {
    velmora::test::ScriptedMessages messages;
    velmora::test::ScriptedFileDialog dialog;
    velmora::test::ScriptedFileDialog batchDialog;
    ScriptedProgress progress;
    ScriptedFolders folders;
    AudrinServices services() { return {&messages, &dialog, &batchDialog, &progress, &folders}; }
};

class ParamFormTest : public ::testing::Test {
protected:
    QApplication& app = velmora::test::qtApp();
    ScriptedServices scripted;
    frmParam form{scripted.services()};

    ~ParamFormTest() override {
        delete form.resultWindow();
        delete form.batchWindow();
    }

    template <typename T>
    T* child(const char* name) {
        T* widget = form.findChild<T*>(name);
        if (!widget) ADD_FAILURE() << "no control named " << name;
        return widget;
    }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    // Shows the form on tab `index`, where clicks and keys reach its controls.
    void showTab(int index) {
        form.show();
        child<QTabWidget>("SSTab1")->setCurrentIndex(index);
    }
    QSlider* slider(const char* name) { return child<QSlider>(name); }
    QScrollBar* bar(const char* name) { return child<QScrollBar>(name); }

    // The five audiogram sliders, 500 Hz to 8000 Hz.
    std::vector<int> audiogram() {
        std::vector<int> values;
        for (const char* name : {"sld500", "sld1k", "sld2k", "sld4k", "sld8k"}) values.push_back(slider(name)->value());
        return values;
    }
    std::vector<std::string> audiogramTexts() {
        std::vector<std::string> texts;
        for (const char* name : {"cmb500", "cmb1k", "cmb2k", "cmb4k", "cmb8k"}) {
            texts.push_back(combo(name)->currentText().toStdString());
        }
        return texts;
    }
};

}  // namespace velmora::audrin::test
