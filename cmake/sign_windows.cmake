# Signing the Windows programs and packages for their publisher with osslsigncode, included by the
# scripts that make the packages (stage_installation.cmake for the MSI and the setup,
# sign_cpack_stage.cmake and sign_file.cmake). The certificate comes from the environment of the
# build, never from the repository or the CMake cache:
#   TOLMAR_SIGN_PKCS12         the publisher's certificate and key, a PKCS#12 file (.pfx/.p12)
#   TOLMAR_SIGN_PASSWORD_FILE  a file holding its password (preferred: the password stays off
#                              every command line), or
#   TOLMAR_SIGN_PASSWORD       the password itself; written for osslsigncode into a file only the
#                              builder can read, removed once the signing is done
#   TOLMAR_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamping server, so that a signature stays
#                              valid after the certificate expires
# Without TOLMAR_SIGN_PKCS12 nothing is signed, and each package says so in one line.

# tolmar_signing(RESULT): RESULT set to TRUE when the environment names a certificate.
function(tolmar_signing result)
  if(DEFINED ENV{TOLMAR_SIGN_PKCS12} AND NOT "$ENV{TOLMAR_SIGN_PKCS12}" STREQUAL "")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# tolmar_sign(OSSLSIGNCODE WORK_DIR FILE...): each FILE (a program, an installer or an MSI) signed
# in place. WORK_DIR takes the password file for the time of the signing.
function(tolmar_sign osslsigncode work_dir)
  set(certificate "$ENV{TOLMAR_SIGN_PKCS12}")
  if(NOT EXISTS "${osslsigncode}")
    message(FATAL_ERROR "TOLMAR_SIGN_PKCS12 is set, but osslsigncode (Debian package osslsigncode) was not found")
  endif()
  if(NOT EXISTS "${certificate}")
    message(FATAL_ERROR "TOLMAR_SIGN_PKCS12 names ${certificate}, which does not exist")
  endif()
  set(password_file "$ENV{TOLMAR_SIGN_PASSWORD_FILE}")
  set(written_password_file "")
  if(password_file STREQUAL "")
    if(NOT DEFINED ENV{TOLMAR_SIGN_PASSWORD})
      message(FATAL_ERROR "TOLMAR_SIGN_PKCS12 is set without TOLMAR_SIGN_PASSWORD_FILE or TOLMAR_SIGN_PASSWORD")
    endif()
    # Made empty and closed to everyone else before the password goes in.
    string(RANDOM LENGTH 12 suffix)
    set(password_file "${work_dir}/.signing-${suffix}")
    file(MAKE_DIRECTORY "${work_dir}")
    file(TOUCH "${password_file}")
    file(CHMOD "${password_file}" PERMISSIONS OWNER_READ OWNER_WRITE)
    file(APPEND "${password_file}" "$ENV{TOLMAR_SIGN_PASSWORD}")
    set(written_password_file "${password_file}")
  elseif(NOT EXISTS "${password_file}")
    message(FATAL_ERROR "TOLMAR_SIGN_PASSWORD_FILE names ${password_file}, which does not exist")
  endif()
  set(timestamp "")
  if(NOT "$ENV{TOLMAR_SIGN_TIMESTAMP_URL}" STREQUAL "")
    set(timestamp -ts "$ENV{TOLMAR_SIGN_TIMESTAMP_URL}")
  endif()

  set(failed "")
  foreach(file IN LISTS ARGN)
    set(signed "${file}.signed")
    file(REMOVE "${signed}")
    execute_process(COMMAND "${osslsigncode}" sign -pkcs12 "${certificate}" -readpass "${password_file}"
                            -h sha256 -n "Konwertery Tolmar" ${timestamp} -in "${file}" -out "${signed}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT status EQUAL 0)
      file(REMOVE "${signed}")
      set(failed "${file}: ${said}")
      break()
    endif()
    file(RENAME "${signed}" "${file}")
  endforeach()
  if(written_password_file)
    file(REMOVE "${written_password_file}")
  endif()
  if(failed)
    message(FATAL_ERROR "osslsigncode could not sign ${failed}")
  endif()
endfunction()

# tolmar_sign_staged(OSSLSIGNCODE FOLDER): every .exe under FOLDER (the programs staged for a
# package) signed, when the environment names a certificate.
function(tolmar_sign_staged osslsigncode folder)
  tolmar_signing(signing)
  if(signing)
    file(GLOB_RECURSE programs "${folder}/*.exe")
    tolmar_sign("${osslsigncode}" "${folder}/.." ${programs})
  endif()
endfunction()

# tolmar_sign_package(OSSLSIGNCODE PACKAGE WHAT): PACKAGE signed when the environment names a
# certificate (PACKAGE empty for the ZIP, which cannot carry a signature; its programs do), and
# one line saying whether WHAT is signed.
function(tolmar_sign_package osslsigncode package what)
  tolmar_signing(signing)
  if(NOT signing)
    message(STATUS "${what}: unsigned (TOLMAR_SIGN_PKCS12 is not set)")
    return()
  endif()
  if(package)
    get_filename_component(folder "${package}" DIRECTORY)
    tolmar_sign("${osslsigncode}" "${folder}" "${package}")
  endif()
  message(STATUS "${what}: signed with the certificate of TOLMAR_SIGN_PKCS12")
endfunction()
