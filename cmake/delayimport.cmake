# kelvara_delay_import(<name>): the target delay_<name>, an import library for
# the system's lib<name>.a whose functions are bound on their first call
# instead of when the program is loaded. The framework's delay-load hook
# (framework/startup.cpp) then loads the DLL from the system folder only.
# Built when configuring, from the import library's own list of functions.
function(kelvara_delay_import name)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${name}.a
    OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_ABSOLUTE "${implib}" OR NOT EXISTS "${implib}")
    message(FATAL_ERROR "no import library lib${name}.a")
  endif()
  execute_process(COMMAND ${CMAKE_DLLTOOL} --identify ${implib}
    OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${CMAKE_NM} -g --defined-only ${implib}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  # The DLL's functions: code symbols with an import slot. Data exports
  # cannot be bound late, and the library's own helper objects are no exports.
  string(REGEX MATCHALL "[0-9a-fA-F]+ T [A-Za-z_][A-Za-z0-9_@]*" code "${symbols}")
  list(TRANSFORM code REPLACE "^[0-9a-fA-F]+ T " "")
  set(functions "")
  foreach(symbol ${code})
    string(FIND "${symbols}" " I __imp_${symbol}\n" slot)
    if(slot GREATER -1)
      list(APPEND functions ${symbol})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES functions)
  list(JOIN functions "\n" exports)
  set(dir ${CMAKE_BINARY_DIR}/delayimport)
  file(MAKE_DIRECTORY ${dir})
  # Made again only when the list changed: a new library file would re-link
  # every program at each configure.
  set(def "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  set(lib ${dir}/lib${name}_delay.a)
  set(old "")
  if(EXISTS ${dir}/${name}.def)
    file(READ ${dir}/${name}.def old)
  endif()
  if(NOT EXISTS ${lib} OR NOT old STREQUAL def)
    file(REMOVE ${lib})
    file(WRITE ${dir}/${name}.def "${def}")
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${dir}/${name}.def --dllname ${dll} --output-delaylib ${lib}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${implib})
  add_library(delay_${name} STATIC IMPORTED GLOBAL)
  # The system's library after it, for its helper objects (GUIDs and the like).
  set_target_properties(delay_${name} PROPERTIES IMPORTED_LOCATION ${lib}
    INTERFACE_LINK_LIBRARIES ${name})
endfunction()
