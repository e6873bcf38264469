#pragma once
// The whole UI toolkit in one include: layout (RectTransform, Canvas, CanvasGroup, RectMask),
// graphics (UiImage, Text), widgets (Button, Slider, Dropdown, InputField, ScrollRect), keyboard
// navigation, the touch controls kit, the event system (UiSystem) and the builders.

#include "engine/ui/Graphic.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/LineChart.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
