#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Object;
}

namespace pomtik {

class HomeSceneManager;

// The home camera's two stops, bound to the arrow buttons.
class CameraMovement : public platform::ComponentOf<CameraMovement> {
  public:
    static constexpr float MOVE_TIME = 0.6f;

    platform::Ref<platform::Object> leftSnapPosition;
    platform::Ref<platform::Object> rightSnapPosition;
    platform::Ref<HomeSceneManager> sceneManager;

    void MoveLeft();
    void MoveRight();

  private:
    void MoveTo(const platform::Ref<platform::Object>& stop);
};

}  // namespace pomtik
