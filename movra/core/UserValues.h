#pragma once
// The described user as Movra keeps it: demography and the five hand metrics,
// plus the form inputs the hand model reads at every computation.

#include <cstdint>
#include <string>

namespace velmora::movra {

// The stored user values. One object per running program; the form, the profile
// reader and the pointer runs all work on the same one.
struct UserValues {
    std::int16_t Age = 0;    // whole years
    std::string Sex = "M";   // "M" or "F"; a profile may bring another code
    double Height = 0;       // cm, always whole
    double GS = 0;           // grip strength, kg
    double TPS = 0;          // tip pinch strength, kg
    double ROMW = 0;         // active range of motion of the wrist, degrees
    double ROMFA = 0;        // active range of motion of the forearm, degrees
    std::int16_t Tremor = 0; // rest tremor at hand
};

// One motor condition box with its severity bar (0-10).
struct ConditionInput {
    bool ticked = false;
    int severity = 0;
};

struct ConditionInputs {
    ConditionInput cerebralPalsy;  // chkCerebral / ScrCP
    ConditionInput parkinsons;     // chkPark / ScrPark
    ConditionInput polio;          // chkPolio / ScrPolio
};

// What the "Describe User" form supplies to a computation: the texts of the age
// and height boxes, the chosen sex option and the condition boxes.
struct HandInputs {
    std::string ageText = "40";      // cmbAge
    std::string heightText = "165";  // txtheight
    bool maleChosen = true;          // Option1 "Male" (false: Option2 "Female")
    ConditionInputs conditions;
};

}  // namespace velmora::movra
