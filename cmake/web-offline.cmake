# Run after every browser build (cmake -P): puts the home-screen icons beside the page and writes
# the service worker, whose cache is named after the content of the files it keeps, so a new build
# is a new worker and the browser replaces the old copy.
#   -DWEB_DIR=<build-web> -DSHELL_DIR=<src/platform/web/shell> -DASSET_DIR=<native assets>
file(MAKE_DIRECTORY ${WEB_DIR}/icons)
foreach(icon icon-192 icon-512 icon-maskable-512)
  if(NOT EXISTS ${ASSET_DIR}/web/${icon}.png)
    message(FATAL_ERROR "${ASSET_DIR}/web/${icon}.png is missing: the asset generator makes it")
  endif()
  file(COPY_FILE ${ASSET_DIR}/web/${icon}.png ${WEB_DIR}/icons/${icon}.png ONLY_IF_DIFFERENT)
endforeach()

set(files index.html colorbook-page.js colorbook.js colorbook.wasm colorbook.data colorbook-late.data
    manifest.webmanifest
    icons/icon-192.png icons/icon-512.png icons/icon-maskable-512.png)
set(list "'./'")
set(digests "")
foreach(f ${files})
  if(NOT EXISTS ${WEB_DIR}/${f})
    message(FATAL_ERROR "${WEB_DIR}/${f} is missing")
  endif()
  file(SHA256 ${WEB_DIR}/${f} d)
  string(APPEND digests "${f}=${d};")
  string(APPEND list ", '${f}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 CB_BUILD_ID)
set(CB_FILES ${list})
configure_file(${SHELL_DIR}/sw.js.in ${WEB_DIR}/sw.js @ONLY)
