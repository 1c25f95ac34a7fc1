// scenetool64: calibrates a camera on a still picture through the wizard library. It takes no
// arguments and always exits with 0.
#include "tool/calibration_tool.h"
#include "wizard/platform/application_scope.h"

int main() {
    ApplicationScope application(kToolName);
    if (!application.Ready()) {
        return 0;
    }
    return RunCalibrationTool();
}
