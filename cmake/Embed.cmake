# Embeds files in a target's object code and lists them in a lookup table, the way the
# resources of an executable are found by type and name.
#
#   tavra_embed(<target> <function> <header-namespace> [COLD_TYPES <type>...]
#               [EXECUTABLE_TYPES <type>...] [SYSTEM_TYPES <type>...]
#               [MADE <type> <name> <function> ...]
#               RESOURCES <type> <name> <file> [<type> <name> <file> ...])
#
# adds to <target> a generated source that defines
#   std::span<const ui::Resource> <namespace>::<function>()
# listing each file's bytes under its type and name. On ELF systems the files of the COLD_TYPES,
# read only later in a run, are gathered in a section of their own, apart from what start-up
# reads: the kernel maps a file's pages in blocks around each one read, and would otherwise
# bring them in with their neighbours. On Windows the files of the EXECUTABLE_TYPES are not
# embedded: they are resources of the executable already, which the system finds by name, and
# their rows take the bytes from <namespace>::ExecutableResource(type, name), defined by <target>.
# The files of the SYSTEM_TYPES are left out of the table on Windows: the system itself takes
# them from the executable's resources, and nothing of the program reads them there.
# A MADE resource is no file: its bytes come from <namespace>::<function>() when first looked up.
function(tavra_embed target function namespace)
  cmake_parse_arguments(ARG "" "" "RESOURCES;COLD_TYPES;EXECUTABLE_TYPES;SYSTEM_TYPES;MADE" ${ARGN})
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/embed_${function}")
  file(MAKE_DIRECTORY "${dir}")
  set(asm "")
  set(decls "")
  set(rows "")
  set(files "")
  set(index 0)
  set(lent_decl "")
  # A read-only data section per file; on Windows the linker gathers .rdata$* into .rdata.
  if(WIN32)
    set(section_prefix ".rdata$")
    set(section_flags ",\"dr\"")
  elseif(EMSCRIPTEN)
    # A wasm object file's data symbols each need a section of their own and a size.
    set(section_prefix ".rodata.")
    set(section_flags ",\"\",@")
  else()
    set(section_prefix ".rodata.")
    set(section_flags ",\"a\"")
  endif()
  list(LENGTH ARG_RESOURCES n)
  while(index LESS n)
    tavra_embed_next_row(ARG_RESOURCES path)
    if(WIN32 AND type IN_LIST ARG_SYSTEM_TYPES)
      continue()
    endif()
    if(WIN32 AND type IN_LIST ARG_EXECUTABLE_TYPES)
      string(APPEND rows "    {\"${type}\", \"${name}\", ExecutableResource(\"${type}\", \"${name}\")},\n")
      set(lent_decl "std::span<const std::uint8_t> ExecutableResource(std::string_view type, std::string_view name);\n")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${function}_${type}_${name}" sym)
    set(section "${section_prefix}${sym}")
    if(NOT WIN32 AND NOT EMSCRIPTEN AND type IN_LIST ARG_COLD_TYPES)
      set(section "tavra_cold")
    endif()
    string(APPEND asm "    .section ${section}${section_flags}\n    .balign 16\n    .global ${sym}_begin\n    .global ${sym}_end\n${sym}_begin:\n    .incbin \"${path}\"\n${sym}_end:\n    .byte 0\n")
    if(EMSCRIPTEN)
      string(APPEND asm "    .size ${sym}_begin, ${sym}_end - ${sym}_begin\n    .size ${sym}_end, 1\n")
    endif()
    # The assembler names are given exactly, since 32-bit Windows would otherwise expect a
    # leading underscore on C names.
    string(APPEND decls "extern const unsigned char ${sym}_begin[] __asm__(\"${sym}_begin\");\nextern const unsigned char ${sym}_end[] __asm__(\"${sym}_end\");\n")
    string(APPEND rows "    {\"${type}\", \"${name}\", {${sym}_begin, static_cast<std::size_t>(${sym}_end - ${sym}_begin)}},\n")
    list(APPEND files "${path}")
  endwhile()
  list(LENGTH ARG_MADE n)
  set(index 0)
  while(index LESS n)
    tavra_embed_next_row(ARG_MADE maker)
    string(APPEND lent_decl "std::span<const std::uint8_t> ${maker}();\n")
    string(APPEND rows "    {\"${type}\", \"${name}\", {}, ${maker}},\n")
  endwhile()
  if(NOT WIN32 AND NOT EMSCRIPTEN)
    string(APPEND asm "    .section .note.GNU-stack,\"\",@progbits\n")  # no executable stack
  endif()
  file(GENERATE OUTPUT "${dir}/blobs.S" CONTENT "${asm}")
  file(GENERATE OUTPUT "${dir}/table.cpp" CONTENT
"// Generated: the table of files embedded by tavra_embed().
#include <cstddef>
#include <span>
#include \"ui/resources.h\"

extern \"C\" {
${decls}}

namespace ${namespace} {
${lent_decl}std::span<const ui::Resource> ${function}() {
  static const ui::Resource table[] = {
${rows}  };
  return table;
}
}  // namespace ${namespace}
")
  set_source_files_properties("${dir}/blobs.S" PROPERTIES OBJECT_DEPENDS "${files}")
  target_sources(${target} PRIVATE "${dir}/blobs.S" "${dir}/table.cpp")
endfunction()

# The row at `index` of the list named `items`, a type, a name and a third item, read into
# `type`, `name` and the variable named `third`; `index` then points at the next row.
macro(tavra_embed_next_row items third)
  list(SUBLIST ${items} ${index} 3 row)
  # Moved on first: a short last row stops the loop with an error, not forever.
  math(EXPR index "${index} + 3")
  list(GET row 0 type)
  list(GET row 1 name)
  list(GET row 2 ${third})
endmacro()
