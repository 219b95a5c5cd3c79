/*
 * Tracks each pressed pointer from down to up and calls the handler interfaces on the objects it
 * touches. Process routes an event to Down, Drag or Up; each hit-tests through HitObject, which
 * lays out the canvases first, then updates the pointer's state and sends to receivers. One
 * PointerState per pressed pointer lives in _pointers, and the other vectors are scratch storage
 * reused between events. Receivers can call back into this class, so the order of state changes
 * and sends matters throughout.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/PointerQueue.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {
namespace {

// Holds the system installed last; Uninstall compares against it before giving anything up.
EventSystem*& CurrentSystem() {
    static EventSystem* current = nullptr;
    return current;
}

// Calls `call` on every enabled component of `object` that implements I. Components added by a
// receiver wait for the next event; destroyed or disabled ones are skipped.
template <class I, class F>
bool Send(GameObject& object, F&& call) {
    bool any = false;
    // The count is fixed before the first call, which is what makes components added by a receiver
    // wait.
    const int count = object.ComponentCount();
    for (int i = 0; i < count; ++i) {
        Component* component = object.GetComponentAt(i);
        // A dynamic_cast of a null pointer gives null, so an empty slot falls out at the next
        // test.
        auto* receiver = dynamic_cast<I*>(component);
        if (!receiver || !component->IsActiveAndEnabled()) continue;
        any = true;
        call(*receiver);
    }
    return any;
}

// Applies the same test as Send without calling anything, so an object picked by FindReceiver has
// a component that Send would reach at that moment.
template <class I>
bool Receives(const GameObject& object) {
    for (int i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.GetComponentAt(i);
        if (dynamic_cast<I*>(component) && component->IsActiveAndEnabled()) return true;
    }
    return false;
}

// The first object from `start` up through its parents that receives I.
template <class I>
GameObject* FindReceiver(GameObject* start) {
    for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent())
        if (Receives<I>(t->GetGameObject())) return &t->GetGameObject();
    return nullptr;
}

bool Contains(const std::vector<Ref<GameObject>>& list, const Ref<GameObject>& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

EventSystem::EventSystem() {
    // Room for usual use without reallocation, not a limit on pointers or depth.
    _pointers.reserve(16);
    _chain.reserve(32);
}

EventSystem::~EventSystem() {
    Uninstall();
}

void EventSystem::Install() {
    // The handler captures this object's address, so it must be withdrawn before the object goes
    // away; the destructor does that through Uninstall.
    PointerQueue::SetHandler([this](const PointerEvent& event) { Process(event); });
    CurrentSystem() = this;
    _installed = true;
}

void EventSystem::Uninstall() {
    if (!_installed) return;
    _installed = false;
    // If another system was installed later, the queue's handler is that one's and has to stay.
    if (CurrentSystem() == this) {
        CurrentSystem() = nullptr;
        PointerQueue::SetHandler({});
    }
}

EventSystem* EventSystem::Current() {
    return CurrentSystem();
}

void EventSystem::Process(const PointerEvent& event) {
    switch (event.Type) {
        case PointerEventType::Down:
            Down(event);
            break;
        case PointerEventType::Drag:
            Drag(event);
            break;
        case PointerEventType::Up:
            Up(event);
            break;
        case PointerEventType::Cancel:
            Up(event, false);
            break;
    }
}

void EventSystem::RaycastAll(glm::vec2 screenPoint, std::vector<Graphic*>& out) {
    out.clear();
    Canvas::RootCanvases(_canvases);
    // Canvases come in ascending order and graphics in draw order, so both are walked backwards: a
    // lower canvas with a, b and a higher one with c, d yield d, c, b, a. Layout precedes
    // collection so that the test uses current rectangles.
    for (auto canvas = _canvases.rbegin(); canvas != _canvases.rend(); ++canvas) {
        (*canvas)->UpdateLayout();
        _graphics.clear();
        (*canvas)->CollectGraphics(_graphics);
        for (auto g = _graphics.rbegin(); g != _graphics.rend(); ++g)
            if ((*g)->RaycastTarget() && (*g)->Raycast(screenPoint)) out.push_back(*g);
    }
}

Graphic* EventSystem::Raycast(glm::vec2 screenPoint) {
    RaycastAll(screenPoint, _hits);
    return _hits.empty() ? nullptr : _hits.front();
}

// Reports where the press began, so the answer stays the same when the finger slides off the UI,
// and is false once it lifts.
bool EventSystem::IsPointerOverUI(int pointerId) const {
    for (const PointerState& state : _pointers)
        if (state.Id == pointerId) return state.PressedOverUI;
    return false;
}

// The result points into _pointers and is invalid after the next push or erase.
EventSystem::PointerState* EventSystem::Find(int pointerId) {
    for (PointerState& state : _pointers)
        if (state.Id == pointerId) return &state;
    return nullptr;
}

GameObject* EventSystem::HitObject(glm::vec2 screenPoint) {
    Graphic* hit = Raycast(screenPoint);
    return hit ? &hit->GetGameObject() : nullptr;
}

// Delta is left for Drag and Up to fill in, since it depends on the previous position.
PointerEventData EventSystem::MakeData(const PointerState& state) {
    PointerEventData data;
    data.PointerId = state.Id;
    data.Position = state.Position;
    data.PressPosition = state.PressPosition;
    data.Hit = state.Hit;
    data.Press = state.Press;
    return data;
}

// Compares the old and new parent chains, sending exits before enters. Moving from label, button,
// panel to icon, panel exits label and button and enters icon; the shared panel hears nothing. A
// null hit gives an empty chain, so everything is exited.
void EventSystem::UpdateHover(PointerState& state, GameObject* hit, const PointerEventData& data) {
    _chain.clear();
    for (Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent())
        _chain.emplace_back(&t->GetGameObject());
    // Receivers run after the state is updated, on copies of both chains.
    _previous = state.Hovered;
    state.Hovered = _chain;
    const std::vector<Ref<GameObject>>& previous = _previous;
    const std::vector<Ref<GameObject>>& current = _chain;
    for (const Ref<GameObject>& left : previous)
        if (!Contains(current, left))
            if (GameObject* object = left.Get())
                Send<IPointerExitHandler>(*object, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (const Ref<GameObject>& entered : current)
        if (!Contains(previous, entered))
            if (GameObject* object = entered.Get())
                Send<IPointerEnterHandler>(*object, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::Down(const PointerEvent& event) {
    // A second press without a release in between: the first gesture ends here.
    if (PointerState* stale = Find(event.PointerId))
        Up({PointerEventType::Up, event.PointerId, stale->Position});

    PointerState state;
    state.Id = event.PointerId;
    state.PressPosition = state.Position = event.Position;
    GameObject* hit = HitObject(event.Position);
    state.Hit = hit;
    state.PressedOverUI = hit != nullptr;
    GameObject* press = FindReceiver<IPointerDownHandler>(hit);
    // A pointer-down receiver further up wins over a nearer object that handles just clicks. Up
    // then finds that nearer object under the release instead of the press, and sends no click.
    state.Press = press ? press : FindReceiver<IPointerClickHandler>(hit);
    state.Drag = FindReceiver<IDragHandler>(hit);
    const PointerEventData data = MakeData(state);
    UpdateHover(state, hit, data);
    // Added before the pointer-down call, so its receivers already find this pointer among the
    // pressed ones.
    _pointers.push_back(state);
    if (press) Send<IPointerDownHandler>(*press, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Drag(const PointerEvent& event) {
    PointerState* state = Find(event.PointerId);
    if (!state) return;
    // Taken before the stored position is overwritten: a move from x 100 to 110 and then 125
    // reports 10 and then 15.
    const glm::vec2 delta = event.Position - state->Position;
    state->Position = event.Position;
    GameObject* hit = HitObject(event.Position);
    state->Hit = hit;
    PointerEventData data = MakeData(*state);
    data.Delta = delta;
    // Copied because enter and exit receivers may change _pointers, after which `state` may no
    // longer point at this entry.
    const Ref<GameObject> drag = state->Drag;
    UpdateHover(*state, hit, data);
    if (GameObject* object = drag.Get())
        Send<IDragHandler>(*object, [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::CancelAll() {
    // Up erases the entry it is given, so the list is tested afresh on each pass instead of being
    // iterated.
    while (!_pointers.empty()) {
        const PointerState& last = _pointers.back();
        Up({PointerEventType::Cancel, last.Id, last.Position}, false);
    }
}

void EventSystem::Up(const PointerEvent& event, bool click) {
    PointerState* found = Find(event.PointerId);
    if (!found) return;
    // The gesture is over before any receiver runs, so they see the pointer as released.
    PointerState state = std::move(*found);
    // The vector is contiguous, so the pointer difference is the index. `found` must not be used
    // past here; the moved-out state takes over.
    _pointers.erase(_pointers.begin() + (found - _pointers.data()));

    const glm::vec2 delta = event.Position - state.Position;
    state.Position = event.Position;
    GameObject* hit = HitObject(event.Position);
    state.Hit = hit;
    PointerEventData data = MakeData(state);
    data.Delta = delta;
    GameObject* press = state.Press.Get();
    if (press) Send<IPointerUpHandler>(*press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Up receivers may have destroyed the press object; the Ref tells.
    press = state.Press.Get();
    // The click receiver is searched again from the release point, so pressing a button's icon and
    // releasing on its label still clicks, while releasing on a neighbour does not.
    if (click && press && FindReceiver<IPointerClickHandler>(hit) == press)
        Send<IPointerClickHandler>(*press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    // Comes last, so the exits follow the up and the click.
    UpdateHover(state, nullptr, data);
}

}  // namespace Engine::UI
