// The visual section of a user profile: reading it into the Describe User form
// and writing the form back into a template.

#include <fstream>
#include <sstream>

#include "common/core/ProfileDocument.h"
#include "common/testsupport/TempDir.h"
#include "optrel/tests/ui/FormFixture.h"

namespace velmora::optrel::test {
namespace {

using velmora::test::sourceDataFile;
using velmora::test::TempDir;

std::string profileWithVisual(const std::string& visual) {
    return "<?xml version=\"1.0\"?>\n<User><General><Age>40</Age><Sex>M</Sex><Height>165</Height></General>"
           "<Visual>" +
           visual + "</Visual></User>\n";
}

class ProfileFixture : public FormFixture {
protected:
    TempDir dir;

    // Saves through "Save User Profile", by default with the shipped profile as
    // the template.
    ProfileDocument save(const std::string& templateFile = sourceDataFile("common/DemoUser.xml")) {
        form.profileSession().setProfileFile(templateFile);
        const std::string out = dir.file("saved.xml");
        dialog.queueChoice(out);
        click("cmdSave");
        EXPECT_EQ(messages.count(), 0u) << messages.lastText();
        ProfileDocument doc;
        EXPECT_TRUE(doc.load(out).ok);
        return doc;
    }
    static std::string text(const ProfileDocument& doc, const std::string& element) {
        return doc.text("//User/Visual/" + element).value_or("<missing>");
    }
};

TEST_F(ProfileFixture, LoadingTheShippedProfileFillsTheForm) {
    dialog.queueChoice(sourceDataFile("common/DemoUser.xml"));
    click("cmdLoad");
    ASSERT_EQ(dialog.shown().size(), 1u);
    EXPECT_EQ(dialog.shown()[0].filter, "XML Files (*.xml,*.xsl)|*.xml;*xsl");
    EXPECT_EQ(currentPage(), 1);  // "Visual Parameters"

    EXPECT_EQ(form.diseaseName(), "Colour Blindness");  // the CB element checks colour blindness last
    EXPECT_TRUE(checked("optDR"));
    EXPECT_EQ(value("ScrollDR"), 2);
    // Choosing the option, the changed severity and the change run once more:
    // three contrast draws.
    EXPECT_EQ(random.draws(), 3u);
    EXPECT_TRUE(checked("chkVisualAcuity"));
    EXPECT_EQ(value("ScrollAcuity1"), 6);
    EXPECT_EQ(value("ScrollAcuity2"), 10);
    EXPECT_TRUE(checked("chkBlurring"));
    EXPECT_EQ(value("ScrollSmoothing"), 4);
    EXPECT_TRUE(checked("chkCS"));
    EXPECT_EQ(value("ScrollCS"), 70);
    EXPECT_TRUE(checked("chkDarkPatches"));
    EXPECT_EQ(value("ScrollDP"), 4);
    EXPECT_TRUE(checked("chkColourBlindness"));
    EXPECT_TRUE(checked("optColourBlindness(0)"));
    EXPECT_FALSE(checked("chkFieldLossP"));
    EXPECT_FALSE(checked("chkFieldLossC"));
}

TEST_F(ProfileFixture, ReaderRules) {
    struct Row {
        const char* label;
        const char* visual;
        const char* button;  // a check box or option, and whether it ends checked
        bool checked;
        const char* scale;  // and a scale's value afterwards (null: not looked at)
        int value;
    };
    const Row rows[] = {
        {"no Scotoma element", "<CS>100</CS><FieldLossP>0</FieldLossP>", "chkDarkPatches", false, "ScrollDP", 0},
        {"scotoma out of range: box checked, scale kept", "<Scotoma>25</Scotoma>", "chkDarkPatches", true,
         "ScrollDP", 0},
        {"scotoma", "<Scotoma>7</Scotoma>", "chkDarkPatches", true, "ScrollDP", 7},
        {"half to even down", "<CS>62.5</CS>", "chkCS", true, "ScrollCS", 62},
        {"half to even up", "<CS>63.5</CS>", "chkCS", true, "ScrollCS", 64},
        {"contrast 100 is unimpaired", "<CS>100</CS>", "chkCS", false, "ScrollCS", 100},
        {"contrast not a number", "<CS>low</CS>", "chkCS", false, "ScrollCS", 100},
        {"peripheral out of range: not checked", "<FieldLossP>15</FieldLossP>", "chkFieldLossP", false,
         "ScrollFieldLossP", 0},
        {"peripheral", "<FieldLossP>3</FieldLossP>", "chkFieldLossP", true, "ScrollFieldLossP", 3},
        {"central", "<FieldLossC>10</FieldLossC>", "chkFieldLossC", true, "ScrollFieldLossC", 10},
        {"acuity loss 0", "<Acuity><Value>0</Value><Acuity1>3</Acuity1><Acuity2>30</Acuity2></Acuity>",
         "chkVisualAcuity", false, "ScrollAcuity2", 6},
        {"acuity 3/30", "<Acuity><Value>27</Value><Acuity1>3</Acuity1><Acuity2>30</Acuity2></Acuity>",
         "chkVisualAcuity", true, "ScrollSmoothing", 27},
        {"acuity 6/4: blurring without a radius",
         "<Acuity><Value>2</Value><Acuity1>6</Acuity1><Acuity2>4</Acuity2></Acuity>", "chkBlurring", true,
         "ScrollSmoothing", 0},
        {"Disease not the first child: no condition",
         "<CS>50</CS><Disease><Name>Glaucoma</Name><Severity>3</Severity></Disease>", "optTV", false, "ScrollCS",
         50},
        {"severity out of range: condition chosen, scale kept",
         "<Disease><Name>Wet Maccular Degeneration</Name><Severity>25</Severity></Disease>", "optWetMacGen", true,
         "ScrollWetMacGen", 1},
        {"dry at 12", "<Disease><Name>Dry Maccular Degeneration</Name><Severity>12</Severity></Disease>",
         "chkFieldLossC", true, "ScrollFieldLossC", 6},
        {"condition names are case-sensitive", "<Disease><Name>glaucoma</Name><Severity>3</Severity></Disease>",
         "optTV", false, "ScrollTV", 1},
        {"colour blindness as the condition", "<Disease><Name>Colour Blindness</Name></Disease>",
         "chkColourBlindness", true, nullptr, 0},
        {"type names are case-sensitive", "<CB>protanopia</CB>", "chkColourBlindness", false, nullptr, 0},
        {"tritanopia", "<CB>Tritanopia</CB>", "optColourBlindness(2)", true, nullptr, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        velmora::test::ScriptedMessages rowMessages;
        velmora::test::ScriptedFileDialog rowDialog;
        velmora::test::ScriptedSource rowRandom{0.5f};
        frmPreProcessing rowForm{OptrelServices{&rowMessages, &rowDialog, &rowRandom}};
        EXPECT_TRUE(rowForm.loadProfileFile(dir.write("p.xml", profileWithVisual(row.visual))));
        auto* button = rowForm.findChild<QAbstractButton*>(row.button);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->isChecked(), row.checked);
        if (row.scale) {
            auto* scale = rowForm.findChild<QAbstractSlider*>(row.scale);
            ASSERT_TRUE(scale);
            EXPECT_EQ(scale->value(), row.value);
        }
    }
}

TEST_F(ProfileFixture, ReaderOnlyEverSwitchesOn) {
    click("chkDistortion");
    click("chkFieldLossC");
    EXPECT_TRUE(form.loadProfileFile(dir.write("p.xml", profileWithVisual("<CS>100</CS><Scotoma>0</Scotoma>"))));
    EXPECT_TRUE(checked("chkDistortion"));
    EXPECT_TRUE(checked("chkFieldLossC"));
}

TEST_F(ProfileFixture, UnreadableProfileChangesNothingAndSaysWhy) {
    dialog.queueChoice(dir.write("broken.xml", "<User><Visual>"));
    click("cmdLoad");
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_NE(messages.lastText().find("broken.xml"), std::string::npos);
    EXPECT_EQ(form.visualSettings(), frmPreProcessing(OptrelServices{&messages, &dialog, &random}).visualSettings());
    EXPECT_EQ(currentPage(), 1);
}

TEST_F(ProfileFixture, SavingWithAcuityUncheckedWritesNoLoss) {
    setValue("ScrollAcuity1", 2);
    setValue("ScrollAcuity2", 30);
    click("chkVisualAcuity");
    click("chkVisualAcuity");  // unchecked again; the sliders stay at 2/30
    setValue("ScrollCS", 40);
    setValue("ScrollDP", 9);
    setValue("ScrollFieldLossC", 4);
    const ProfileDocument doc = save();
    EXPECT_EQ(text(doc, "Acuity/Value"), "0");
    EXPECT_EQ(text(doc, "Acuity/Acuity1"), "6");
    EXPECT_EQ(text(doc, "Acuity/Acuity2"), "6");
    EXPECT_EQ(text(doc, "CS"), "100");
    EXPECT_EQ(text(doc, "Scotoma"), "0");
    EXPECT_EQ(text(doc, "FieldLossP"), "0");
    EXPECT_EQ(text(doc, "FieldLossC"), "0");
    // No condition chosen: an empty name, the template's severity and type.
    EXPECT_EQ(text(doc, "Disease/Name"), "");
    EXPECT_EQ(text(doc, "Disease/Severity"), "2");
    EXPECT_EQ(text(doc, "CB"), "Deuteranopia");
    // Other sections pass through.
    EXPECT_EQ(doc.text("//User/Mobility/Tremor").value_or(""), "300");
}

TEST_F(ProfileFixture, SavingAConditionWritesItsValues) {
    setValue("ScrollTV", 3);
    click("optTV");
    click("chkFieldLossC");  // peripheral wins when both are checked
    setValue("ScrollFieldLossC", 8);
    click("Option1");  // colour blindness, Protanopia
    const ProfileDocument doc = save();
    EXPECT_EQ(text(doc, "Disease/Name"), "Colour Blindness");  // the name last set
    EXPECT_EQ(text(doc, "Disease/Severity"), "2");              // so the template's severity stays
    EXPECT_EQ(text(doc, "Acuity/Value"), "3");                  // 6/9
    EXPECT_EQ(text(doc, "Acuity/Acuity1"), "6");
    EXPECT_EQ(text(doc, "Acuity/Acuity2"), "9");
    EXPECT_EQ(text(doc, "CS"), "86");  // 91 - 10 * 0.5
    EXPECT_EQ(text(doc, "Scotoma"), "3");
    EXPECT_EQ(text(doc, "FieldLossP"), "6");  // whole(5.75)
    EXPECT_EQ(text(doc, "FieldLossC"), "0");
    EXPECT_EQ(text(doc, "CB"), "Protanopia");
}

TEST_F(ProfileFixture, SavingCentralLossAndSeverity) {
    setValue("ScrollDryMacGen", 12);
    click("optDryMacGen");
    const ProfileDocument doc = save();
    EXPECT_EQ(text(doc, "Disease/Name"), "Dry Maccular Degeneration");
    EXPECT_EQ(text(doc, "Disease/Severity"), "12");
    EXPECT_EQ(text(doc, "FieldLossC"), "6");
    EXPECT_EQ(text(doc, "FieldLossP"), "0");
    EXPECT_EQ(text(doc, "Acuity/Acuity2"), "60");
    EXPECT_EQ(text(doc, "Acuity/Value"), "54");
}

TEST_F(ProfileFixture, DeuteranopiaSurvivesUncheckingAndComesBackChecked) {
    click("chkColourBlindness");
    click("optColourBlindness(0)");
    click("chkColourBlindness");
    const ProfileDocument doc = save();
    EXPECT_EQ(text(doc, "CB"), "Deuteranopia");

    velmora::test::ScriptedSource otherRandom{0.5f};
    frmPreProcessing other{OptrelServices{&messages, &dialog, &otherRandom}};
    EXPECT_TRUE(other.loadProfileFile(dir.file("saved.xml")));
    EXPECT_TRUE(other.findChild<QCheckBox*>("chkColourBlindness")->isChecked());
    EXPECT_TRUE(other.findChild<QRadioButton*>("optColourBlindness(0)")->isChecked());
    EXPECT_EQ(other.visualSettings().colourBlindnessType, ColourBlindnessType::Deuteranopia);
}

TEST_F(ProfileFixture, ASavedProfileLoadsBackToTheSameSettings) {
    click("ChkCluster(2)");
    setValue("ScrollWetMacGen", 7);
    click("optWetMacGen");
    // A template without a colour-blindness type, so that none comes back.
    save(dir.write("template.xml",
                   profileWithVisual("<Disease><Name/><Severity/></Disease><Acuity><Value/><Acuity1/><Acuity2/>"
                                     "</Acuity><CS/><Scotoma/><CB/><FieldLossP/><FieldLossC/>")));
    velmora::test::ScriptedSource otherRandom{0.5f};
    frmPreProcessing other{OptrelServices{&messages, &dialog, &otherRandom}};
    EXPECT_TRUE(other.loadProfileFile(dir.file("saved.xml")));
    EXPECT_EQ(other.visualSettings(), form.visualSettings());
    EXPECT_EQ(other.diseaseName(), "Wet Maccular Degeneration");
}

}  // namespace
}  // namespace velmora::optrel::test
