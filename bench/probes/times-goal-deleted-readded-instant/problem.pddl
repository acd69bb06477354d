(define (problem restock-instant)
  (:domain stock3)
  (:init (supplier) (stocked) (at 2.5 (not (stocked))))
  (:goal (stocked)))
