#include "game/fps/FpsController.h"

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/FactionController.h"
#include "game/battle/FighterBody.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/AudioManager.h"
#include "game/core/Bone.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/core/Weapons.h"
#include "game/fps/FpsCanvasScopeController.h"
#include "game/fps/FpsCanvasUpdateButtons.h"
#include "game/fps/WeaponKickBack.h"
#include "game/sandbox/LevelWeatherManager.h"

#include <algorithm>

namespace {

using WeaponKind = GlobalEnums::Weapons;

GameController* Hub() { return GameController::_I.Get(); }

bool BattleEnded() {
    const GameController* hub = Hub();
    return hub && hub->_GameEnded;
}

AudioManager* SoundTable() {
    GameController* hub = Hub();
    return hub ? hub->_AudioManager.Get() : nullptr;
}

// Whether the hands' state machine has a parameter of that name.
bool HasParameter(const vx::Animator* hands, const char* name) {
    return hands && hands->HasController() && hands->HasParameter(name);
}

// The pointer is over a part of the screen that takes presses (a button, the look pad).
bool PointerOverScreen() { return vx::UiSystem::IsPointerOverUI(-1); }

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void FpsController::Awake() {
    // 1. The placements, the overlay and the mover.
    myTransform = &GetTransform();
    if (!cameraTransform)
        if (vx::Camera* main = vx::Camera::Main()) cameraTransform = main->GetGameObject().GetRef();
    if (!_FpsCanvasScopeController)
        _FpsCanvasScopeController = GetScene().FindObjectOfType<FpsCanvasScopeController>(true);
    if (!_CharacterMover) _CharacterMover = GetComponent<vx::CharacterController>();

    // 2. The strategy view's group drag ends here.
    if (GameController* hub = Hub()) {
        hub->_ActualMovingGroup = nullptr;
        if (vx::LineRenderer* line = hub->_LineRenderer.Get()) line->visible = false;
        hub->_MovingGroup = false;
        if (FactionController* ally = hub->_Ally.Get()) {
            if (ally->_SelectedGroup) ally->SelectGroupVisual(ally->_SelectedGroup, false);
            ally->_SelectedGroup = nullptr;
        }
        // 3. A sandbox's rain and fog come along.
        if (hub->IsSandboxScene())
            if (WeatherManager* weather = GetScene().FindObjectOfType<WeatherManager>())
                weather->AddFpsRainTemplateToTransform(&GetTransform());
    }

    // 4. The HUD follows once the character has settled.
    Invoke("LateStart", kLateStartDelay);
}

void FpsController::OnEnable() { vx::Input::SetCursorCaptured(true); }

void FpsController::OnDisable() { vx::Input::SetCursorCaptured(false); }

void FpsController::OnDestroy() { vx::Input::SetCursorCaptured(false); }

void FpsController::LateStart() {
    SavedValues::_FpsWeaponIndex = _FpsWeaponIndex;
    if (FpsCanvasUpdateButtons* panel = FpsCanvasUpdateButtons::_I.Get()) {
        // Only a character with more than one weapon is offered the change button.
        panel->_ChangingWeapons = _Weapons.size() > 1;
        panel->UpdateButtons();
    }
}

// ---- helpers ----------------------------------------------------------------------------------

Weapons* FpsController::CurrentWeapon() const {
    if (_ActualWeaponIndex < 0 || _ActualWeaponIndex >= static_cast<int32_t>(_Weapons.size())) return nullptr;
    return _Weapons[static_cast<size_t>(_ActualWeaponIndex)].Get();
}

vx::Camera* FpsController::MainCamera() const {
    vx::GameObject* o = cameraTransform.Get();
    return o ? o->GetComponent<vx::Camera>() : nullptr;
}

void FpsController::SetHands(const char* parameter, bool value) {
    if (vx::Animator* hands = _HandsAnimator.Get()) hands->SetBool(parameter, value);
}

bool FpsController::HandsFlag(const char* parameter) const {
    const vx::Animator* hands = _HandsAnimator.Get();
    return hands && hands->GetBool(parameter);
}

void FpsController::StartLoop(const vx::Template& sound) {
    if (_ActualAudioSource) return;
    if (!sound.IsValid()) return;
    if (vx::GameObject* loop = vx::Instantiate(GetScene(), sound, GetTransform().GetPosition(),
                                               GetTransform().GetRotation(), &GetGameObject()))
        _ActualAudioSource = loop->GetRef();
}

void FpsController::StopLoop() {
    if (vx::GameObject* loop = _ActualAudioSource.Get()) GetScene().Destroy(loop);
    _ActualAudioSource.Reset();
}

// ---- every frame ------------------------------------------------------------------------------

void FpsController::Update() {
    // 0. The mouse is free while the game is paused (its menus are clicked), captured again after.
    const bool running = vx::Time::TimeScale() > 0.0f;
    if (vx::Input::cursorCaptured() != running) vx::Input::SetCursorCaptured(running);
    if (!running) return;
    const float dt = vx::Time::DeltaTime();
    // 1. The spyglass opens half a second after it was raised.
    if (_ScopeButtonPressed) {
        _ScopeTimer += dt;
        if (_ScopeTimer > kScopeDelay) {
            if (FpsCanvasScopeController* scope = _FpsCanvasScopeController.Get()) scope->Scope();
            _ScopeButtonPressed = false;
            _ScopeTimer = 0.0f;
        }
    }
    // 2. Weapons: L cycles; the number keys and the wheel choose.
    if (vx::Input::GetKeyDown(vx::Key::L) && _Weapons.size() > 1) ChangeWeapon();
    for (int32_t k = 0; k < 4; ++k)
        if (vx::Input::GetKeyDown(static_cast<vx::Key>(static_cast<int>(vx::Key::Alpha1) + k))) SelectWeapon(k);
    if (const float wheel = vx::Input::mouseScrollDelta().y; wheel != 0.0f && _Weapons.size() > 1) {
        const int32_t n = static_cast<int32_t>(_Weapons.size());
        SelectWeapon(((_ActualWeaponIndex + (wheel > 0.0f ? 1 : -1)) % n + n) % n);
    }
    // 3. After the battle the character only stands and watches.
    if (BattleEnded()) return;
    // 4. Attacks: the fire button held, Space, or the captured mouse's left button held.
    const bool captured = vx::Input::cursorCaptured();
    const bool mouseFire = captured && vx::Input::GetMouseButton(0) && !PointerOverScreen();
    if (vx::TouchControls::GetButton("fireBtn") || vx::Input::GetKeyDown(vx::Key::Space) || mouseFire) PlayerFiring();
    if (captured && vx::Input::GetMouseButtonDown(1) && !PointerOverScreen()) AimingButtonPressed();
    if (vx::Input::GetKeyDown(vx::Key::J)) Jumping();
    // 5. Look, slower when zoomed in.
    const vx::Camera* main = MainCamera();
    const float k = SavedValues::_LookSensitivity * ((main ? main->fieldOfView : kNormalFieldOfView) / 60.0f);
    const vx::Vec2 pad = vx::TouchControls::GetAxis("Touchpad");
    const vx::Vec2 mouse = vx::Input::mouseMotion() * kMouseLook;
    PlayerRotation((pad.x + mouse.x) * k, (pad.y + mouse.y) * k);
}

void FpsController::PlayerRotation(float horizontal, float vertical) {
    if (BattleEnded()) return;
    if (myTransform) myTransform->Rotate(vx::Vec3(0.0f, horizontal * kLookDegrees, 0.0f), true);
    rotation = vx::Clamp(rotation + vertical * kLookDegrees, -kMaxPitch, kMaxPitch);
    if (vx::GameObject* cam = cameraTransform.Get()) {
        vx::Transform& t = cam->GetTransform();
        t.SetLocalEulerAngles(vx::Vec3(-rotation, t.GetLocalEulerAngles().y, 0.0f));
    }
}

void FpsController::PlayerFiring() {
    if (!_HandsAnimator || HandsFlag("attack")) return;
    SetHands("attack", true);
    Invoke("ResetAttack", kAttackTime);
}

void FpsController::ResetAttack() { SetHands("attack", false); }

void FpsController::Jumping() {
    if (const vx::CharacterController* mover = _CharacterMover.Get(); mover && mover->IsGrounded()) jump = true;
}

// ---- every physics step -----------------------------------------------------------------------

void FpsController::FixedUpdate() {
    if (BattleEnded()) return;
    float h = vx::Input::GetAxisRaw("Horizontal");
    float v = vx::Input::GetAxisRaw("Vertical");
    if (h == 0.0f && v == 0.0f) {
        const vx::Vec2 stick = vx::TouchControls::GetAxis("Joystick");
        h = stick.x;
        v = stick.y;
    }
    PlayerMovement(_Speed * h, _Speed * v);
}

void FpsController::PlayerMovement(float horizontal, float vertical) {
    // 1. Walking hands and footsteps (a drummer keeps his drum loop).
    if (!_Druming) {
        const bool walking = std::fabs(horizontal) > kWalkThreshold || std::fabs(vertical) > kWalkThreshold;
        SetHands("walking", walking);
        if (walking) {
            if (const AudioManager* sounds = SoundTable()) StartLoop(sounds->_Walking);
        } else {
            StopLoop();
        }
    }
    // 2. - 4. The move of this step.
    vx::CharacterController* mover = _CharacterMover.Get();
    if (!mover) return;
    float up = kFallSpeed;
    if (jump) {
        jump = false;
        up = kJumpSpeed;
    }
    const vx::Transform& me = myTransform ? *myTransform : GetTransform();
    const vx::Vec3 along = me.GetForward() * vertical + me.GetRight() * horizontal;
    vx::Vec3 move(along.x, up, along.z);
    if (mover->IsGrounded()) move *= kGroundFactor;
    mover->Move(move * vx::Time::FixedDeltaTime());
    prevGrounded = mover->IsGrounded();
}

// ---- after every update -----------------------------------------------------------------------

void FpsController::LateUpdate() {
    const float dt = vx::Time::DeltaTime();
    const bool zoomed = _IsAiming && !_Druming;
    const float fov = zoomed ? _ZoomedFieldOfView : kNormalFieldOfView;
    if (vx::Camera* main = MainCamera()) main->fieldOfView = vx::Lerp(main->fieldOfView, fov, kZoomRate * dt);
    if (vx::Camera* weapon = _WeaponCamera.Get()) weapon->fieldOfView = vx::Lerp(weapon->fieldOfView, fov, kZoomRate * dt);
    const vx::GameObject* marker = (zoomed ? _WeaponAimingPosition : _WeaponNormalPosition).Get();
    vx::GameObject* carried = _WeaponAim.Get();
    if (!carried)
        if (WeaponKickBack* holder = _GunMover.Get()) carried = &holder->GetGameObject();
    if (marker && carried) {
        vx::Transform& t = carried->GetTransform();
        t.SetPosition(vx::Lerp(t.GetPosition(), marker->GetTransform().GetPosition(), kWeaponMoveRate * dt));
    }
}

// ---- melee ------------------------------------------------------------------------------------

void FpsController::TakeDamageAnimKey() {
    const vx::Camera* weaponCamera = _WeaponCamera.Get();
    const vx::Transform& eye = weaponCamera ? weaponCamera->GetTransform() : GetTransform();
    const vx::Vec3 origin = eye.GetPosition();
    // 1. The blow's reach, as a sphere swept along the sight (flying arrows are no wall). The first
    //    collider met takes the blow, whoever it belongs to: a comrade in the way is struck too.
    vx::RaycastHit hit;
    if (!vx::Physics::SphereCast(origin, kMeleeRadius, eye.GetForward(), _FpsRange, vx::kDefaultRaycastLayers, &hit,
                                 vx::QueryTriggers::Ignore))
        return;
    // 2. The soldier struck: its own collider or one of its body parts. A fallen body is no longer
    //    a soldier, so it stops the blow and takes nothing.
    if (!hit.gameObject) return;
    Soldier* struck = hit.gameObject->GetComponent<Soldier>();
    if (!struck)
        if (const Bone* part = hit.gameObject->GetComponent<Bone>()) struck = part->_MySoldier.Get();
    if (!struck || !struck->_IsAlive) return;
    // 3. Only within the weapon's distance.
    if (vx::Distance(struck->GetPosition(), origin) > _MeleeDistance) return;
    const Soldier* self = _Soldier.Get();
    const int32_t damage =
        (self && self->_Rank ? ModeManager::DamageBonusOfUnitLevel(*self->_Rank) : 0) + 2 * (self ? self->_Damage : 0);
    struck->TakeDamage(damage);
    if (!struck->_IsAlive)
        if (Soldier_FPS* character = GetComponent<Soldier_FPS>()) character->CountKill(*struck);
    // The blood sprays behind the one struck, as from a blow of the battle's soldiers: turned to
    // face the striker, so that it flies away from the eye rather than over the screen.
    const vx::Vec3 back(-eye.GetForward().x, 0.0f, -eye.GetForward().z);
    fighter::SpawnBlood(hit.point, vx::Length(back) > 1e-4f ? vx::LookRotation(back) : struck->GetTransform().GetRotation());
}

// ---- aiming -----------------------------------------------------------------------------------

void FpsController::AimingButtonPressed() {
    const Weapons* weapon = CurrentWeapon();
    const WeaponKind w = weapon ? weapon->_Weapon : WeaponKind::None;
    if (const vx::Animator* hands = _HandsAnimator.Get(); hands && hands->HasController())
        _Druming = hands->HasParameter("druming");
    if (_IsAiming) {
        _IsAiming = false;
        if (w == WeaponKind::Monoculare) {
            SetHands("aiming", false);
            _ScopeButtonPressed = false;
            _ScopeTimer = 0.0f;
            if (FpsCanvasScopeController* scope = _FpsCanvasScopeController.Get()) scope->Unscope();
        } else if (_Druming) {
            SetHands("druming", false);
            StopLoop();
        }
        return;
    }
    _IsAiming = true;
    if (w == WeaponKind::Monoculare) {
        _ScopeButtonPressed = true;
        SetHands("aiming", true);
    } else if (_Druming) {
        SetHands("druming", true);
        StopLoop();  // the drum takes the place of the footsteps
        if (const AudioManager* sounds = SoundTable()) StartLoop(sounds->_Drum);
    }
}

// ---- weapons ----------------------------------------------------------------------------------

void FpsController::ResetAllWeapons() {
    for (const vx::Ref<Weapons>& ref : _Weapons)
        if (Weapons* w = ref.Get()) w->GetGameObject().SetActive(false);
}

void FpsController::ChangeWeapon() {
    if (!_IsLoaded || _Weapons.empty()) return;
    TakeUp((_ActualWeaponIndex + 1) % static_cast<int32_t>(_Weapons.size()));
}

void FpsController::SelectWeapon(int32_t index) {
    if (!_IsLoaded || index < 0 || index >= static_cast<int32_t>(_Weapons.size()) || index == _ActualWeaponIndex)
        return;
    TakeUp(index);
}

void FpsController::TakeUp(int32_t index) {
    // 1. - 2. Put the weapon in hand away; the spyglass closes first.
    const Weapons* previous = CurrentWeapon();
    ResetAllWeapons();
    if (previous && previous->_Weapon == WeaponKind::Monoculare) {
        if (FpsCanvasScopeController* scope = _FpsCanvasScopeController.Get()) scope->Unscope();
        SetHands("aiming", false);
    }
    // A spyglass raised a moment ago opens on no other weapon.
    _ScopeButtonPressed = false;
    _ScopeTimer = 0.0f;
    // 3. The next one.
    _ActualWeaponIndex = index;
    Weapons* weapon = CurrentWeapon();
    if (!weapon) return;
    weapon->GetGameObject().SetActive(true);
    // 4. The HUD learns of it.
    SavedValues::_FpsWeaponIndex = static_cast<int32_t>(weapon->_Weapon);
    if (FpsCanvasUpdateButtons* panel = FpsCanvasUpdateButtons::_I.Get()) panel->UpdateButtons();
    // 5. Its hands.
    if (_Druming) StopLoop();
    _IsAiming = false;
    _HandsAnimator = weapon->_WeaponAnimator;
    _Druming = HasParameter(_HandsAnimator.Get(), "druming");
    // 6. Its reach and kick.
    _MeleeDistance = weapon->_MeleeDistance;
    _FpsRange = weapon->_FpsRange;
    _MeleeDamage = weapon->_MeleeDamage;
    _ShotParticle = weapon->_ShotParticle;
    _GunshootAudio = weapon->_GunshootAudio;
    if (WeaponKickBack* holder = _GunMover.Get()) {
        holder->_Kickback = weapon->_Kickback;
        holder->_Vertkickback = weapon->_Vertkickback;
        holder->_MeleeKickback = weapon->_MeleeKickback;
        holder->_MeleeVertkickback = weapon->_MeleeVertkickback;
    }
    // 7. The draw animation.
    if (HasParameter(_HandsAnimator.Get(), "startUp")) SetHands("startUp", true);
}

void FpsController::ResetAnimation() {
    vx::Animator* hands = _HandsAnimator.Get();
    if (!hands) return;
    for (const vx::AnimatorParameter& p : hands->GetParameters())
        if (p.type == vx::AnimatorParameterType::Bool) hands->SetBool(p.name, false);
}
