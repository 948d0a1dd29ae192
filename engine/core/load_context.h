#pragma once
// The template loader's state while it reads one content file. Field codecs receive it so their
// errors can name the file and so references can be handed to the library for later checks.

#include <string>
#include <vector>

#include "engine/core/template.h"

namespace engine {

struct LoadContext {
  std::string file;                          // as errors name it
  TemplateLibrary::Impl* library = nullptr;  // collects template references for resolve()
  std::string key;                           // the key whose value is being read, for messages
  // Part paths of the template being read ("craft", "Wing1/Tip"), checked at once.
  const std::vector<std::string>* part_paths = nullptr;
  // The scene object being read: its template is only known after resolve(), so part references
  // made in its overrides are checked then.
  const SceneObject* scene_object = nullptr;
  // The behaviour whose fields are being read, so a field naming one of its methods can be checked.
  const BehaviourType* behaviour = nullptr;
  // The range the field being read declared for its numbers (fields.h), or null.
  const NumberRange* range = nullptr;
};

}  // namespace engine
