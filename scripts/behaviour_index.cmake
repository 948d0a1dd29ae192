# Writes game/BEHAVIOURS.md: every behaviour name the game and the engine register, with the file
# that declares its class and the file that registers it. Several behaviours share a file under a
# name that is not theirs (the typed movers, the winged bosses, the walls, the emplacements, the
# level scripts); the index is where to look them up.
#
#   cmake -P scripts/behaviour_index.cmake               rewrites game/BEHAVIOURS.md
#   cmake -DCHECK=ON -P scripts/behaviour_index.cmake    fails when game/BEHAVIOURS.md is stale
#
# Run from anywhere: paths are taken from this script's place in the source tree.
cmake_minimum_required(VERSION 3.25)

get_filename_component(root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(index "${root}/game/BEHAVIOURS.md")

# Where each class is declared: the first header under game/ or engine/ that opens it at file level
# (or names it with a `using` alias).
file(GLOB_RECURSE headers RELATIVE "${root}" "${root}/game/*.h" "${root}/engine/*.h")
list(SORT headers)
foreach(h IN LISTS headers)
  file(STRINGS "${root}/${h}" decls REGEX "^((class|struct) [A-Za-z0-9_]+( final)? *[:{]|using [A-Za-z0-9_]+ =)")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE "^(class|struct|using) ([A-Za-z0-9_]+).*$" "\\2" cls "${d}")
    if(NOT DEFINED "decl_${cls}")
      set("decl_${cls}" "${h}")
    endif()
  endforeach()
endforeach()

# What is registered, in the order of the registering files.
file(GLOB_RECURSE sources RELATIVE "${root}" "${root}/game/*.cpp")
list(APPEND sources engine/platform/engine_behaviours.cpp)
list(SORT sources)
set(rows "")
set(names "")
set(unknown "")
foreach(s IN LISTS sources)
  file(STRINGS "${root}/${s}" adds REGEX "add<[A-Za-z0-9_:]+>\\(\"[A-Za-z0-9_]+\"\\)")
  foreach(a IN LISTS adds)
    string(REGEX REPLACE "^.*add<([A-Za-z0-9_:]+)>\\(\"([A-Za-z0-9_]+)\"\\).*$" "\\1;\\2" pair "${a}")
    list(GET pair 0 cls)
    list(GET pair 1 name)
    string(REGEX REPLACE "^.*::" "" cls "${cls}")
    if(DEFINED "decl_${cls}")
      set(where "${decl_${cls}}")
    else()
      set(where "?")
      list(APPEND unknown "${name}")
    endif()
    if(cls STREQUAL name)
      set(label "`${name}`")
    else()
      set(label "`${name}` (class `${cls}`)")
    endif()
    string(APPEND rows "| ${label} | ${where} | ${s} |\n")
    list(APPEND names "${name}")
  endforeach()
endforeach()

set(text "# Behaviours and their files

Every behaviour a template may name, the file that declares its class (its code sits beside it, in
the .cpp of the same name) and the file that registers it. Several behaviours share a file whose
name is not theirs; look them up here. This file is generated: after adding, moving or renaming a
behaviour run `cmake -P scripts/behaviour_index.cmake` (the test `behaviour_index` fails while it
is stale).

| Behaviour | Declared in | Registered in |
|---|---|---|
${rows}")

if(unknown)
  message(FATAL_ERROR "behaviour_index: no declaration found under game/ or engine/ for: ${unknown}")
endif()

if(CHECK)
  file(READ "${index}" current)
  if(NOT current STREQUAL text)
    set(missing "")
    foreach(n IN LISTS names)
      string(FIND "${current}" "| `${n}`" at)
      if(at EQUAL -1)
        list(APPEND missing "${n}")
      endif()
    endforeach()
    if(missing)
      string(REPLACE ";" ", " missing "${missing}")
      message(FATAL_ERROR "game/BEHAVIOURS.md lacks registered behaviours: ${missing}. "
                          "Run: cmake -P scripts/behaviour_index.cmake")
    endif()
    message(FATAL_ERROR "game/BEHAVIOURS.md is out of date (a file moved or a behaviour went away). "
                        "Run: cmake -P scripts/behaviour_index.cmake")
  endif()
else()
  file(WRITE "${index}" "${text}")
  list(LENGTH names n)
  message(STATUS "behaviour_index: ${n} behaviours written to game/BEHAVIOURS.md")
endif()
