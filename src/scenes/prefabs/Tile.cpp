#include "scenes/prefabs/Tile.h"

#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/prefabs/ViewLedger.h"

namespace pomtik::prefabs {

using platform::Object;
using platform::Vec2;

TileView tile(Object* parent, const std::string& name, const TileStyle& style) {
    TileView view;
    const Vec2 s = style.size;
    platform::Image* card =
        image(parent, name, {.art = style.card, .place = {.size = s}, .preserveAspect = false});
    Object* c = &card->object();
    view.root = c;
    view.button = c->addComponent<platform::Button>();

    // The card's art has a 6 % margin round the picture and a band for the
    // title below it; the pieces follow those proportions at any size.
    const float margin = s.x * 0.06f;
    const float pictureHeight = s.y * style.pictureShare;
    const Place picturePlace{.anchor = kTop,
                             .offset = {0, -margin - pictureHeight / 2},
                             .size = {s.x - 2 * margin, pictureHeight}};
    if (style.thumbnail) {
        Object* picture = element(c, "Picture", picturePlace);
        auto* raw = picture->addComponent<platform::RawImage>();
        raw->raycastTarget = false;
        view.thumbnail = raw;
        // The card's white shows through the frame's corners, rounding the picture.
        backdrop(picture, "Frame", {.art = "thumbnail_frame", .catchesPointer = false});
    } else {
        view.picture = image(
            c, "Picture", {.art = style.picture, .place = picturePlace, .catchesPointer = false});
    }
    // The title keeps to the cream band the card's art draws for it (from
    // 186 to 254 of its 280, 18 in from the sides of its 320, stretched with
    // the card), two lines high: a long title wraps and steps down inside the
    // band instead of running over the card's edge.
    const float titleTop = s.y * 186 / 280;
    const float titleHeight = s.y * 68 / 280;
    const float titleWidth = s.x * (276 - 12) / 320;
    view.title = label(c, "Title",
                       {.place = {.anchor = kTop,
                                  .offset = {-s.x * 4 / 320, -titleTop - titleHeight / 2},
                                  .size = {titleWidth, titleHeight}},
                        .fontSize = style.titleSize});

    const float icon = std::max(64.0f, s.x * 0.28f);
    view.downloadIcon = image(c, "DownloadIcon",
                              {.art = "icon_download_cloud",
                               .place = {.anchor = kTop,
                                         .offset = {0, -margin - pictureHeight / 2},
                                         .size = {icon, icon}},
                               .catchesPointer = false});
    view.progress = progressBar(c, "DownloadProgress",
                                {.place = {.anchor = kTop,
                                           .offset = {0, -margin - pictureHeight + 24},
                                           .size = {s.x - 4 * margin, 28}}});
    view.progress.root->setActive(false);
    if (style.heart) {
        view.heart = image(c, "Heart",
                           {.art = "icon_heart",
                            .place = {.anchor = kTopRight,
                                      .offset = {-margin, -margin},
                                      .size = {64, 64},
                                      .pivot = {1, 1}},
                            .catchesPointer = false});
        view.heart->object().setActive(false);
    }
    std::vector<ViewPart> parts{part("button", view.button), part("title", view.title),
                                part("downloadIcon", view.downloadIcon),
                                part("progress", view.progress.slider)};
    parts.push_back(style.thumbnail ? part("thumbnail", view.thumbnail)
                                    : part("picture", view.picture));
    if (style.heart)
        parts.push_back(part("heart", view.heart));
    noteView(view.root.get(), "Tile", std::move(parts));
    return view;
}

}  // namespace pomtik::prefabs
