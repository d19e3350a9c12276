#pragma once
// Shared pieces of the Audrin window tests: scripted services and a form.

#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

#include "audrin/ui/AudrinServices.h"
#include "audrin/ui/frmBatch.h"
#include "audrin/ui/frmParam.h"
#include "audrin/ui/frmResult.h"
#include "common/testsupport/QtTestApp.h"
#include "common/testsupport/ScriptedDialogs.h"

namespace velmora::audrin::test {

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

struct ScriptedServices {
    velmora::test::ScriptedMessages messages;
    velmora::test::ScriptedFileDialog dialog;
    velmora::test::ScriptedFileDialog batchDialog;
    ScriptedProgress progress;
    AudrinServices services() { return {&messages, &dialog, &batchDialog, &progress}; }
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
