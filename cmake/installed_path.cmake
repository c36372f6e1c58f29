# Included by the install-time scripts: where a path of the install rules really lands.

# PATH under the installation's prefix (a relative one is taken from CMAKE_INSTALL_PREFIX), as a
# normalised absolute path.
function(tolmar_under_prefix variable path)
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${CMAKE_INSTALL_PREFIX}/${path}")
  endif()
  cmake_path(SET path NORMALIZE "${path}")
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()
