# Dialtrim's icon, compiled into dialtrim_ui so that QIcon(":/icons/dialtrim.png") works in the
# program and in every test that links the library.
qt_add_resources(dialtrim_ui dialtrim_icons
  PREFIX "/icons"
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${CMAKE_CURRENT_LIST_DIR}/dialtrim.png)

# The PNG is checked in; this redraws it: cmake --build <dir> --target dialtrim_icon
add_executable(dialtrim_make_icon EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/make_icon.cpp)
target_link_libraries(dialtrim_make_icon PRIVATE Qt6::Gui)
target_compile_definitions(dialtrim_make_icon PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
add_custom_target(dialtrim_icon
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:dialtrim_make_icon> ${CMAKE_CURRENT_LIST_DIR}/dialtrim.png
  DEPENDS dialtrim_make_icon
  COMMENT "Drawing src/ui/qt/icons/dialtrim.png")
