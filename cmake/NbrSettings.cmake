# One place for the compile settings every target shares.
add_library(nbr_settings INTERFACE)
target_compile_features(nbr_settings INTERFACE cxx_std_20)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(nbr_settings INTERFACE -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor
    -Woverloaded-virtual -Wsuggest-override)
  if(NBR_WERROR)
    target_compile_options(nbr_settings INTERFACE -Werror)
  endif()
elseif(MSVC)
  target_compile_options(nbr_settings INTERFACE /W4 /permissive-)
  if(NBR_WERROR)
    target_compile_options(nbr_settings INTERFACE /WX)
  endif()
endif()
# Text and bytes never convert silently, signals never narrow, nothing deprecated by Qt 6.4.
target_compile_definitions(nbr_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_NO_KEYWORDS
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)

if(NBR_FUZZ)
  # Every target is instrumented for coverage and checked by the sanitizers; the fuzz programs
  # themselves add libFuzzer's main. (Clang 14 cannot emit its function-type check for coroutine
  # frames: "Cannot represent a difference across sections". That one check stays off.)
  target_compile_options(nbr_settings INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
    -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(nbr_settings INTERFACE -fsanitize=address,undefined)
elseif(NBR_SANITIZE)
  target_compile_options(nbr_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(nbr_settings INTERFACE -fsanitize=address,undefined)
endif()

# Fails the configure step when a target of the UI-free core gains a link to Qt Gui or Widgets.
function(nbr_assert_no_gui target)
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "Qt6?::(Gui|Widgets|OpenGL|Svg)")
      message(FATAL_ERROR "${target} must not link ${lib}: the core stays free of the user interface")
    endif()
  endforeach()
endfunction()
