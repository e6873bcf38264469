/*
 * Asks its scene, on waking, to keep the object across loads.
 */
#include "game/core/DDOLscript.h"

#include "engine/core/Scene.h"

void DDOLscript::Awake() { GetScene().KeepAcrossLoads(&GetGameObject()); }
