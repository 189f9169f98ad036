// Builds without the data-transfer library have no stream acquisition.
#include "vyx/DataAcquisition.h"

namespace vyx {

std::unique_ptr<DataAcquisition> CreateDataAcquisition() { return nullptr; }

}  // namespace vyx
