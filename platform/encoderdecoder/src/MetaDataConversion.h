#ifndef VYX_METADATA_CONVERSION_H
#define VYX_METADATA_CONVERSION_H

// Copies between the encoder's input records and the schema's messages.

#include <vyx/MetaData.pb.h>
#include <vyx/MetaDataElements.h>

namespace vyx {

void ToMessage(const MetaDataElementsImage2D& elements, MetaDataImage2D& message);
void ToMessage(const MetaDataElementsImage3D& elements, MetaDataImage3D& message);
void ToMessage(const MetaDataElementsBinaryxD& elements, MetaDataBinaryxD& message);

// A message without world coordinates leaves the record's zero values.
void FromMessage(const MetaDataImage2D& message, MetaDataElementsImage2D& elements);
void FromMessage(const MetaDataImage3D& message, MetaDataElementsImage3D& elements);
void FromMessage(const MetaDataBinaryxD& message, MetaDataElementsBinaryxD& elements);

}  // namespace vyx

#endif
