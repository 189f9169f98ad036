/*
 * Holds the logger pointer for the derived renderers, null until set_logger.
 */
#include "vyx/vyxRenderingPlugin.hpp"

VyxRenderingPlugin::VyxRenderingPlugin() : logger(nullptr) {}

VyxRenderingPlugin::~VyxRenderingPlugin() = default;

void VyxRenderingPlugin::set_logger(vyx::VyxLogger* in_logger) { logger = in_logger; }
