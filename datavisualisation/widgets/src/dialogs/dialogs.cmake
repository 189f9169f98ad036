# The image widget's dialogs, the building blocks they share and the payloads of the analysis
# dialogs.
target_sources(vyx-widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DialogParts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogPayloads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxBiasDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxColourmapDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxCutValuesDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxDataStreamDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxDistanceDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxFITSHeaderDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxFITSTableDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxGraphicalElementsDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxGraphicsControlDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxHDUDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxMagnificationDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxPVCMDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxPickObjectDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxReferenceLineDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxScaleRotateCutDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxSlitDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxStatisticDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VyxTabularRegionDialog.cpp)
