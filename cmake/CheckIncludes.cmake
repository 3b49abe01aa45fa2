# Refuses an include with a ".." step in its path. Such a path climbs out of the folder it
# names (through the include roots' links too) and so reaches headers the including layer must
# not see. Run as a script: cmake -DLIST=<file naming one source per line> -P CheckIncludes.cmake
file(STRINGS ${LIST} files)
set(climbing)
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](.*/)?\\.\\./")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND climbing "${file}: ${line}")
  endforeach()
endforeach()
if(climbing)
  list(JOIN climbing "\n  " report)
  message(FATAL_ERROR "Includes that climb out of their folder (name the header from an include root):\n  ${report}")
endif()
