/*
 * Keeps only the click action; the number, start flag and manager are ignored.
 */
#include "videos/FavoriteSelectionButtonAdapter.h"

#include <utility>

namespace pomtik {

void FavoriteSelectionButtonAdapter::init(int, bool, VideosSceneManager*,
                                          std::function<void()> onClick) {
    onClickAction = std::move(onClick);
}

}  // namespace pomtik
