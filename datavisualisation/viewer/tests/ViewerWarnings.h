#ifndef VYX_VIEWER_TESTS_VIEWER_WARNINGS_H
#define VYX_VIEWER_TESTS_VIEWER_WARNINGS_H

#include <QCoreApplication>
#include <QSignalSpy>
#include <QSize>
#include <QTest>

#include <string>
#include <vector>

#include "ViewerTestSupport.h"
#include "vyx/dialogs/vyxDialog.hpp"
#include "vyx/testsupport/QtWarnings.h"
#include "vyx/widgets/vyxImageWidget.hpp"

namespace vyx {
namespace test {

// The Qt warnings that a viewer window writes in normal use: started on a file, shown, the file
// shown, resized, the dialogs of its image widgets opened, closed.
template <typename Window>
std::vector<std::string> QtWarningsOfNormalUse(const std::string& program, const std::string& file) {
  QtWarnings warnings;
  {
    Window viewer;
    CommandLine line({"-F", file}, program);
    EXPECT_TRUE(viewer.Init(line.argc(), line.argv()));
    viewer.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QSignalSpy shown(viewer.template findChild<VyxImageWidget*>(), &VyxImageWidget::UpdatedImage);
    EXPECT_TRUE(ServeUntil([&] { return shown.count() > 0; }, std::chrono::seconds(30)));
    for (const QSize size : {QSize(300, 200), QSize(1100, 900), QSize(800, 600)}) {
      viewer.resize(size);
      QCoreApplication::processEvents();
    }
    for (VyxDialog* dialog : viewer.template findChildren<VyxDialog*>()) {
      dialog->show();
      QCoreApplication::processEvents();
    }
    EXPECT_TRUE(viewer.close());
  }
  return warnings.messages();
}

}  // namespace test
}  // namespace vyx

#endif
