// Labelling of the connected regions of a mask.
#include "hux_drs_guard.hpp"

#include <hux/hux_drs.h>
#include <hux/hux_image.h>
#include <hux/hux_mask.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// Union-find over provisional labels; a set is represented by its smallest label.
class LabelSets {
 public:
  // Entry 0 stands for the background and is its own root, so the first label added is 1.
  LabelSets() : parent_(1, 0) {}

  int add() {
    parent_.push_back(static_cast<int>(parent_.size()));
    return parent_.back();
  }
  size_t size() const { return parent_.size(); }

  int find(int label) {
    int root = label;
    while (parent_[root] != root) {
      root = parent_[root];
    }
    // Second walk: hangs every label on the path directly under the root, which shortens later
    // searches.
    while (parent_[label] != root) {
      const int next = parent_[label];
      parent_[label] = root;
      label = next;
    }
    return root;
  }

  void join(int a, int b) {
    const int rootA = find(a);
    const int rootB = find(b);
    // The smaller root always becomes the parent, which keeps a root the smallest label of its
    // set. finalLabels depends on this.
    if (rootA < rootB) {
      parent_[rootB] = rootA;
    } else {
      parent_[rootA] = rootB;
    }
  }

  // Final labels 1 .. n in the order of the sets' smallest provisional labels.
  std::vector<int> finalLabels(hux_size& count) {
    std::vector<int> result(parent_.size(), 0);
    count = 0;
    for (size_t label = 1; label < parent_.size(); ++label) {
      const int root = find(static_cast<int>(label));
      // A root is met before its other members and so already has its number. If label 3 of 1 to 4
      // was joined to 1, the finals are 1, 2, 1, 3 and count is 3.
      result[label] = root == static_cast<int>(label) ? static_cast<int>(++count) : result[root];
    }
    return result;
  }

 private:
  std::vector<int> parent_;
};

// First pass: provisional labels from the already scanned 8-neighbours (left, and the three below).
bool labelProvisionally(const hux_binary* set, hux_size nx, hux_size ny, int* labels, LabelSets& sets) {
  // Unset pixels are skipped without being written, so labels must be all zero on entry. False
  // means that the labels have run out.
  for (hux_size y = 0; y < ny; ++y) {
    for (hux_size x = 0; x < nx; ++x) {
      const hux_size index = y * nx + x;
      if (set[index] == HUX_BINARY_0) {
        continue;
      }
      int label = 0;
      // Takes over the first label found and joins any different one to it, as this pixel connects
      // the two regions.
      const auto meet = [&](hux_size neighbour) {
        const int other = labels[neighbour];
        if (other == 0) {
          return;
        }
        if (label == 0) {
          label = other;
        } else if (other != label) {
          sets.join(label, other);
        }
      };
      // The edge tests stop index - 1 and the diagonals from wrapping to the far end of another
      // row.
      if (x > 0) {
        meet(index - 1);
      }
      if (y > 0) {
        if (x > 0) {
          meet(index - nx - 1);
        }
        meet(index - nx);
        if (x + 1 < nx) {
          meet(index - nx + 1);
        }
      }
      if (label == 0) {
        // The current size is the next label, so it must still fit in an int.
        if (sets.size() > static_cast<size_t>(INT_MAX)) {
          return false;
        }
        label = sets.add();
      }
      labels[index] = label;
    }
  }
  return true;
}

}  // namespace

extern "C" {

hux_image* hux_image_labelise_mask(const hux_mask* mask, hux_size* nlabels) {
  const char* where = __func__;
  if (nlabels != nullptr) {
    *nlabels = 0;
  }
  return hux::drs::guarded(where, static_cast<hux_image*>(nullptr), [&]() -> hux_image* {
    if (mask == nullptr) {
      hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "mask is null");
      return nullptr;
    }
    const hux_size nx = hux_mask_get_size_x(mask);
    const hux_size ny = hux_mask_get_size_y(mask);
    std::unique_ptr<hux_image, void (*)(hux_image*)> image(hux_image_new(nx, ny, HUX_TYPE_INT), hux_image_delete);
    if (!image) {
      return nullptr;
    }
    int* labels = hux_image_get_data_int(image.get());
    LabelSets sets;
    if (!labelProvisionally(hux_mask_get_data_const(mask), nx, ny, labels, sets)) {
      hux_error_set_message(where, HUX_ERROR_ILLEGAL_OUTPUT, "too many regions");
      return nullptr;
    }
    hux_size count = 0;
    const std::vector<int> finals = sets.finalLabels(count);
    // Second pass: joined provisional labels collapse to one number, and the background stays 0
    // because finals[0] is 0.
    for (hux_size i = 0; i < nx * ny; ++i) {
      labels[i] = finals[static_cast<size_t>(labels[i])];
    }
    if (nlabels != nullptr) {
      *nlabels = count;
    }
    // Until here the unique_ptr deletes the image on every early exit; now it passes to the
    // caller.
    return image.release();
  });
}

}  // extern "C"
