# Run by `cmake --install` (install rules in the top-level CMakeLists.txt): lays Merkwerk out
# for one user. Into the prefix: bin/Merkwerk (its settings file will sit beside it, so the
# prefix must be the user's), bin/merkwerk-convert (the converter), bin/merkwerk-uninstall,
# the sample lessons, and
# share/merkwerk/installed.txt, the record of every file and every folder the installation
# created. Into the user's folders: the links ~/.local/bin/merkwerk and merkwerk-convert, and
# the desktop entry and
# the icons below $XDG_DATA_HOME (default ~/.local/share), where the application menu finds
# them. merkwerk-uninstall removes exactly what the record lists.
#
# Set before: MERKWERK_DIST, MERKWERK_EXAMPLES, MERKWERK_ICON_DIR, MERKWERK_ICON_SIZES.
# This part runs before anything is installed; merkwerk_install_finish() after the program.

cmake_policy(VERSION 3.25) # install scripts start with old policies

cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE _mw_prefix)
string(REGEX REPLACE "(.)/+$" "\\1" _mw_prefix "${_mw_prefix}")
if("$ENV{HOME}" STREQUAL "")
  message(FATAL_ERROR "merkwerk: HOME is not set; the desktop entry and the icons go below it.")
endif()
set(_mw_data "$ENV{XDG_DATA_HOME}")
if(NOT IS_ABSOLUTE "${_mw_data}") # unset, empty or relative: the XDG default
  set(_mw_data "$ENV{HOME}/.local/share")
endif()
# CMake takes a backslash for a separator, and ";" for one between list elements.
foreach(_mw_path IN ITEMS "${_mw_prefix}" "$ENV{HOME}" "${_mw_data}")
  string(FIND "${_mw_path}" "\\" _mw_backslash)
  if(_mw_path MATCHES "[;\n]" OR _mw_backslash GREATER_EQUAL 0)
    message(FATAL_ERROR "merkwerk: cannot install with ';', a backslash or a line break in ${_mw_path}")
  endif()
endforeach()

set(_mw_record "${_mw_prefix}/share/merkwerk/installed.txt")
set(_mw_link "$ENV{HOME}/.local/bin/merkwerk")
set(_mw_convert_link "$ENV{HOME}/.local/bin/merkwerk-convert")
set(_mw_desktop "${_mw_data}/applications/merkwerk.desktop")
set(_mw_hicolor "${_mw_data}/icons/hicolor")

# What an earlier installation into this prefix recorded stays ours.
set(_mw_old_files)
set(_mw_old_dirs)
if(EXISTS "${_mw_record}")
  file(STRINGS "${_mw_record}" _mw_lines)
  foreach(_mw_line IN LISTS _mw_lines)
    if(_mw_line MATCHES "^file (.+)$")
      list(APPEND _mw_old_files "${CMAKE_MATCH_1}")
    elseif(_mw_line MATCHES "^dir (.+)$")
      list(APPEND _mw_old_dirs "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

# The user's folders may hold another program's file of the same name, or another
# installation's: never overwrite (and later remove) what is not ours.
set(_mw_user_files "${_mw_link}" "${_mw_convert_link}" "${_mw_desktop}" "${_mw_hicolor}/scalable/apps/merkwerk.svg")
foreach(_mw_side IN LISTS MERKWERK_ICON_SIZES)
  list(APPEND _mw_user_files "${_mw_hicolor}/${_mw_side}x${_mw_side}/apps/merkwerk.png")
endforeach()
foreach(_mw_file IN LISTS _mw_user_files)
  if((EXISTS "${_mw_file}" OR IS_SYMLINK "${_mw_file}") AND NOT _mw_file IN_LIST _mw_old_files)
    message(FATAL_ERROR "merkwerk: ${_mw_file} exists and was not laid out by an installation "
                        "into ${_mw_prefix}; nothing was installed. Remove the other installation first.")
  endif()
endforeach()

# Every folder about to be created, so that uninstalling removes it again.
set(_mw_new_dirs)
foreach(_mw_file IN LISTS _mw_user_files _mw_record ITEMS "${_mw_prefix}/bin/Merkwerk"
                 "${_mw_prefix}/share/merkwerk/examples/x")
  cmake_path(GET _mw_file PARENT_PATH _mw_dir)
  while(NOT IS_DIRECTORY "${_mw_dir}" AND NOT _mw_dir IN_LIST _mw_new_dirs)
    list(APPEND _mw_new_dirs "${_mw_dir}")
    cmake_path(GET _mw_dir PARENT_PATH _mw_dir)
  endwhile()
endforeach()

# A desktop entry's Exec argument: quoted, with the characters reserved inside quotes
# escaped and "%" doubled, then the backslashes escaped once more for the string value.
function(_mw_exec_argument out path)
  string(REPLACE "\\" "\\\\" arg "${path}")
  string(REPLACE "\"" "\\\"" arg "${arg}")
  string(REPLACE "`" "\\`" arg "${arg}")
  string(REPLACE "$" "\\$" arg "${arg}")
  string(REPLACE "%" "%%" arg "${arg}")
  string(REPLACE "\\" "\\\\" arg "\"${arg}\"")
  set(${out} "${arg}" PARENT_SCOPE)
endfunction()

macro(merkwerk_install_finish)
  set(_mw_exe "${_mw_prefix}/bin/Merkwerk")
  file(INSTALL "${MERKWERK_DIST}/merkwerk-uninstall" DESTINATION "${_mw_prefix}/bin"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  file(GLOB _mw_examples "${MERKWERK_EXAMPLES}/*.lek")
  file(INSTALL ${_mw_examples} DESTINATION "${_mw_prefix}/share/merkwerk/examples")

  foreach(_mw_side IN LISTS MERKWERK_ICON_SIZES)
    file(INSTALL "${MERKWERK_ICON_DIR}/${_mw_side}x${_mw_side}/merkwerk.png"
         DESTINATION "${_mw_hicolor}/${_mw_side}x${_mw_side}/apps")
  endforeach()
  file(INSTALL "${MERKWERK_DIST}/merkwerk.svg" DESTINATION "${_mw_hicolor}/scalable/apps")

  # Exec names the program itself, not the link: ~/.local/bin is not on every session's PATH.
  _mw_exec_argument(MERKWERK_EXEC "${_mw_exe}")
  string(REPLACE "\\" "\\\\" MERKWERK_TRYEXEC "${_mw_exe}")
  file(READ "${MERKWERK_DIST}/merkwerk.desktop.in" _mw_entry)
  string(CONFIGURE "${_mw_entry}" _mw_entry @ONLY)
  message(STATUS "Installing: ${_mw_desktop}")
  file(WRITE "${_mw_desktop}" "${_mw_entry}")

  message(STATUS "Installing: ${_mw_link} -> ${_mw_exe}")
  file(MAKE_DIRECTORY "$ENV{HOME}/.local/bin")
  file(CREATE_LINK "${_mw_exe}" "${_mw_link}" SYMBOLIC)
  message(STATUS "Installing: ${_mw_convert_link} -> ${_mw_prefix}/bin/merkwerk-convert")
  file(CREATE_LINK "${_mw_prefix}/bin/merkwerk-convert" "${_mw_convert_link}" SYMBOLIC)

  set(_mw_files ${_mw_old_files} ${CMAKE_INSTALL_MANIFEST_FILES} "${_mw_desktop}" "${_mw_link}" "${_mw_convert_link}"
      "${_mw_record}")
  list(REMOVE_DUPLICATES _mw_files)
  set(_mw_dirs ${_mw_old_dirs} ${_mw_new_dirs})
  list(REMOVE_DUPLICATES _mw_dirs)
  set(_mw_text "")
  foreach(_mw_file IN LISTS _mw_files)
    string(APPEND _mw_text "file ${_mw_file}\n")
  endforeach()
  foreach(_mw_dir IN LISTS _mw_dirs)
    string(APPEND _mw_text "dir ${_mw_dir}\n")
  endforeach()
  message(STATUS "Installing: ${_mw_record}")
  file(WRITE "${_mw_record}" "${_mw_text}")
endmacro()
