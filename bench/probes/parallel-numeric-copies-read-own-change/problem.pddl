(define (problem boost-twice)
  (:domain boost)
  (:init (daylight) (= (battery) 3))
  (:goal (>= (battery) 13)))
