#pragma once
// Starting a simulator as a separate process.

#include <string>

namespace velmora {

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts `program` (no shell, no arguments) in `workingDirectory`, shown
    // normally; false when it could not be started.
    virtual bool start(const std::string& program, const std::string& workingDirectory) = 0;
};

class DetachedProgramStarter : public ProgramStarter {
public:
    bool start(const std::string& program, const std::string& workingDirectory) override;
};

}  // namespace velmora
