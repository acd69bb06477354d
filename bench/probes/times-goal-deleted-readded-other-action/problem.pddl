(define (problem restock-other)
  (:domain stock2)
  (:init (supplier) (stocked) (at 2.5 (not (stocked))))
  (:goal (stocked)))
