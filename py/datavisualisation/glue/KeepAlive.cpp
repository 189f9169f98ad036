/*
 * Ties Python objects to the life of a QObject through a shared list of references in a dynamic
 * property, created on the first call and extended on later ones.
 */
#include "glue/KeepAlive.h"

#include <QMetaType>
#include <QObject>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

#include "glue/PythonReference.h"

namespace vyx_python {

namespace {

// The objects one owner keeps; copies of the property value share them.
struct KeptObjects {
  std::shared_ptr<std::vector<std::shared_ptr<PyObject>>> references;
};

const char* const kKeptProperty = "_vyx_python_kept";

}  // namespace

}  // namespace vyx_python

// Lets QVariant carry the type; it has to stand at global scope and before the first use in
// value().
Q_DECLARE_METATYPE(vyx_python::KeptObjects)

namespace vyx_python {

void KeepAliveWith(QObject& owner, PyObject* object) {
  auto kept = owner.property(kKeptProperty).value<KeptObjects>();
  if (!kept.references) {
    kept.references = std::make_shared<std::vector<std::shared_ptr<PyObject>>>();
    // Needed once: later calls read a copy that points to the same list, so push_back needs no
    // further setProperty.
    owner.setProperty(kKeptProperty, QVariant::fromValue(kept));
  }
  auto& references = *kept.references;
  const bool known =
      std::any_of(references.begin(), references.end(),
                  [object](const std::shared_ptr<PyObject>& reference) { return reference.get() == object; });
  if (!known) references.push_back(SharedReference(object));
}

}  // namespace vyx_python
